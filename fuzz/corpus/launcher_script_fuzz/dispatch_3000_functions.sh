#!/bin/sh
cd "$(dirname "$0")" || exit 1
action_0000() {
  exec ./game --level 0000 "$@"
}
action_0001() {
  exec ./game --level 0001 "$@"
}
action_0002() {
  exec ./game --level 0002 "$@"
}
action_0003() {
  exec ./game --level 0003 "$@"
}
action_0004() {
  exec ./game --level 0004 "$@"
}
action_0005() {
  exec ./game --level 0005 "$@"
}
action_0006() {
  exec ./game --level 0006 "$@"
}
action_0007() {
  exec ./game --level 0007 "$@"
}
action_0008() {
  exec ./game --level 0008 "$@"
}
action_0009() {
  exec ./game --level 0009 "$@"
}
action_0010() {
  exec ./game --level 0010 "$@"
}
action_0011() {
  exec ./game --level 0011 "$@"
}
action_0012() {
  exec ./game --level 0012 "$@"
}
action_0013() {
  exec ./game --level 0013 "$@"
}
action_0014() {
  exec ./game --level 0014 "$@"
}
action_0015() {
  exec ./game --level 0015 "$@"
}
action_0016() {
  exec ./game --level 0016 "$@"
}
action_0017() {
  exec ./game --level 0017 "$@"
}
action_0018() {
  exec ./game --level 0018 "$@"
}
action_0019() {
  exec ./game --level 0019 "$@"
}
action_0020() {
  exec ./game --level 0020 "$@"
}
action_0021() {
  exec ./game --level 0021 "$@"
}
action_0022() {
  exec ./game --level 0022 "$@"
}
action_0023() {
  exec ./game --level 0023 "$@"
}
action_0024() {
  exec ./game --level 0024 "$@"
}
action_0025() {
  exec ./game --level 0025 "$@"
}
action_0026() {
  exec ./game --level 0026 "$@"
}
action_0027() {
  exec ./game --level 0027 "$@"
}
action_0028() {
  exec ./game --level 0028 "$@"
}
action_0029() {
  exec ./game --level 0029 "$@"
}
action_0030() {
  exec ./game --level 0030 "$@"
}
action_0031() {
  exec ./game --level 0031 "$@"
}
action_0032() {
  exec ./game --level 0032 "$@"
}
action_0033() {
  exec ./game --level 0033 "$@"
}
action_0034() {
  exec ./game --level 0034 "$@"
}
action_0035() {
  exec ./game --level 0035 "$@"
}
action_0036() {
  exec ./game --level 0036 "$@"
}
action_0037() {
  exec ./game --level 0037 "$@"
}
action_0038() {
  exec ./game --level 0038 "$@"
}
action_0039() {
  exec ./game --level 0039 "$@"
}
action_0040() {
  exec ./game --level 0040 "$@"
}
action_0041() {
  exec ./game --level 0041 "$@"
}
action_0042() {
  exec ./game --level 0042 "$@"
}
action_0043() {
  exec ./game --level 0043 "$@"
}
action_0044() {
  exec ./game --level 0044 "$@"
}
action_0045() {
  exec ./game --level 0045 "$@"
}
action_0046() {
  exec ./game --level 0046 "$@"
}
action_0047() {
  exec ./game --level 0047 "$@"
}
action_0048() {
  exec ./game --level 0048 "$@"
}
action_0049() {
  exec ./game --level 0049 "$@"
}
action_0050() {
  exec ./game --level 0050 "$@"
}
action_0051() {
  exec ./game --level 0051 "$@"
}
action_0052() {
  exec ./game --level 0052 "$@"
}
action_0053() {
  exec ./game --level 0053 "$@"
}
action_0054() {
  exec ./game --level 0054 "$@"
}
action_0055() {
  exec ./game --level 0055 "$@"
}
action_0056() {
  exec ./game --level 0056 "$@"
}
action_0057() {
  exec ./game --level 0057 "$@"
}
action_0058() {
  exec ./game --level 0058 "$@"
}
action_0059() {
  exec ./game --level 0059 "$@"
}
action_0060() {
  exec ./game --level 0060 "$@"
}
action_0061() {
  exec ./game --level 0061 "$@"
}
action_0062() {
  exec ./game --level 0062 "$@"
}
action_0063() {
  exec ./game --level 0063 "$@"
}
action_0064() {
  exec ./game --level 0064 "$@"
}
action_0065() {
  exec ./game --level 0065 "$@"
}
action_0066() {
  exec ./game --level 0066 "$@"
}
action_0067() {
  exec ./game --level 0067 "$@"
}
action_0068() {
  exec ./game --level 0068 "$@"
}
action_0069() {
  exec ./game --level 0069 "$@"
}
action_0070() {
  exec ./game --level 0070 "$@"
}
action_0071() {
  exec ./game --level 0071 "$@"
}
action_0072() {
  exec ./game --level 0072 "$@"
}
action_0073() {
  exec ./game --level 0073 "$@"
}
action_0074() {
  exec ./game --level 0074 "$@"
}
action_0075() {
  exec ./game --level 0075 "$@"
}
action_0076() {
  exec ./game --level 0076 "$@"
}
action_0077() {
  exec ./game --level 0077 "$@"
}
action_0078() {
  exec ./game --level 0078 "$@"
}
action_0079() {
  exec ./game --level 0079 "$@"
}
action_0080() {
  exec ./game --level 0080 "$@"
}
action_0081() {
  exec ./game --level 0081 "$@"
}
action_0082() {
  exec ./game --level 0082 "$@"
}
action_0083() {
  exec ./game --level 0083 "$@"
}
action_0084() {
  exec ./game --level 0084 "$@"
}
action_0085() {
  exec ./game --level 0085 "$@"
}
action_0086() {
  exec ./game --level 0086 "$@"
}
action_0087() {
  exec ./game --level 0087 "$@"
}
action_0088() {
  exec ./game --level 0088 "$@"
}
action_0089() {
  exec ./game --level 0089 "$@"
}
action_0090() {
  exec ./game --level 0090 "$@"
}
action_0091() {
  exec ./game --level 0091 "$@"
}
action_0092() {
  exec ./game --level 0092 "$@"
}
action_0093() {
  exec ./game --level 0093 "$@"
}
action_0094() {
  exec ./game --level 0094 "$@"
}
action_0095() {
  exec ./game --level 0095 "$@"
}
action_0096() {
  exec ./game --level 0096 "$@"
}
action_0097() {
  exec ./game --level 0097 "$@"
}
action_0098() {
  exec ./game --level 0098 "$@"
}
action_0099() {
  exec ./game --level 0099 "$@"
}
action_0100() {
  exec ./game --level 0100 "$@"
}
action_0101() {
  exec ./game --level 0101 "$@"
}
action_0102() {
  exec ./game --level 0102 "$@"
}
action_0103() {
  exec ./game --level 0103 "$@"
}
action_0104() {
  exec ./game --level 0104 "$@"
}
action_0105() {
  exec ./game --level 0105 "$@"
}
action_0106() {
  exec ./game --level 0106 "$@"
}
action_0107() {
  exec ./game --level 0107 "$@"
}
action_0108() {
  exec ./game --level 0108 "$@"
}
action_0109() {
  exec ./game --level 0109 "$@"
}
action_0110() {
  exec ./game --level 0110 "$@"
}
action_0111() {
  exec ./game --level 0111 "$@"
}
action_0112() {
  exec ./game --level 0112 "$@"
}
action_0113() {
  exec ./game --level 0113 "$@"
}
action_0114() {
  exec ./game --level 0114 "$@"
}
action_0115() {
  exec ./game --level 0115 "$@"
}
action_0116() {
  exec ./game --level 0116 "$@"
}
action_0117() {
  exec ./game --level 0117 "$@"
}
action_0118() {
  exec ./game --level 0118 "$@"
}
action_0119() {
  exec ./game --level 0119 "$@"
}
action_0120() {
  exec ./game --level 0120 "$@"
}
action_0121() {
  exec ./game --level 0121 "$@"
}
action_0122() {
  exec ./game --level 0122 "$@"
}
action_0123() {
  exec ./game --level 0123 "$@"
}
action_0124() {
  exec ./game --level 0124 "$@"
}
action_0125() {
  exec ./game --level 0125 "$@"
}
action_0126() {
  exec ./game --level 0126 "$@"
}
action_0127() {
  exec ./game --level 0127 "$@"
}
action_0128() {
  exec ./game --level 0128 "$@"
}
action_0129() {
  exec ./game --level 0129 "$@"
}
action_0130() {
  exec ./game --level 0130 "$@"
}
action_0131() {
  exec ./game --level 0131 "$@"
}
action_0132() {
  exec ./game --level 0132 "$@"
}
action_0133() {
  exec ./game --level 0133 "$@"
}
action_0134() {
  exec ./game --level 0134 "$@"
}
action_0135() {
  exec ./game --level 0135 "$@"
}
action_0136() {
  exec ./game --level 0136 "$@"
}
action_0137() {
  exec ./game --level 0137 "$@"
}
action_0138() {
  exec ./game --level 0138 "$@"
}
action_0139() {
  exec ./game --level 0139 "$@"
}
action_0140() {
  exec ./game --level 0140 "$@"
}
action_0141() {
  exec ./game --level 0141 "$@"
}
action_0142() {
  exec ./game --level 0142 "$@"
}
action_0143() {
  exec ./game --level 0143 "$@"
}
action_0144() {
  exec ./game --level 0144 "$@"
}
action_0145() {
  exec ./game --level 0145 "$@"
}
action_0146() {
  exec ./game --level 0146 "$@"
}
action_0147() {
  exec ./game --level 0147 "$@"
}
action_0148() {
  exec ./game --level 0148 "$@"
}
action_0149() {
  exec ./game --level 0149 "$@"
}
action_0150() {
  exec ./game --level 0150 "$@"
}
action_0151() {
  exec ./game --level 0151 "$@"
}
action_0152() {
  exec ./game --level 0152 "$@"
}
action_0153() {
  exec ./game --level 0153 "$@"
}
action_0154() {
  exec ./game --level 0154 "$@"
}
action_0155() {
  exec ./game --level 0155 "$@"
}
action_0156() {
  exec ./game --level 0156 "$@"
}
action_0157() {
  exec ./game --level 0157 "$@"
}
action_0158() {
  exec ./game --level 0158 "$@"
}
action_0159() {
  exec ./game --level 0159 "$@"
}
action_0160() {
  exec ./game --level 0160 "$@"
}
action_0161() {
  exec ./game --level 0161 "$@"
}
action_0162() {
  exec ./game --level 0162 "$@"
}
action_0163() {
  exec ./game --level 0163 "$@"
}
action_0164() {
  exec ./game --level 0164 "$@"
}
action_0165() {
  exec ./game --level 0165 "$@"
}
action_0166() {
  exec ./game --level 0166 "$@"
}
action_0167() {
  exec ./game --level 0167 "$@"
}
action_0168() {
  exec ./game --level 0168 "$@"
}
action_0169() {
  exec ./game --level 0169 "$@"
}
action_0170() {
  exec ./game --level 0170 "$@"
}
action_0171() {
  exec ./game --level 0171 "$@"
}
action_0172() {
  exec ./game --level 0172 "$@"
}
action_0173() {
  exec ./game --level 0173 "$@"
}
action_0174() {
  exec ./game --level 0174 "$@"
}
action_0175() {
  exec ./game --level 0175 "$@"
}
action_0176() {
  exec ./game --level 0176 "$@"
}
action_0177() {
  exec ./game --level 0177 "$@"
}
action_0178() {
  exec ./game --level 0178 "$@"
}
action_0179() {
  exec ./game --level 0179 "$@"
}
action_0180() {
  exec ./game --level 0180 "$@"
}
action_0181() {
  exec ./game --level 0181 "$@"
}
action_0182() {
  exec ./game --level 0182 "$@"
}
action_0183() {
  exec ./game --level 0183 "$@"
}
action_0184() {
  exec ./game --level 0184 "$@"
}
action_0185() {
  exec ./game --level 0185 "$@"
}
action_0186() {
  exec ./game --level 0186 "$@"
}
action_0187() {
  exec ./game --level 0187 "$@"
}
action_0188() {
  exec ./game --level 0188 "$@"
}
action_0189() {
  exec ./game --level 0189 "$@"
}
action_0190() {
  exec ./game --level 0190 "$@"
}
action_0191() {
  exec ./game --level 0191 "$@"
}
action_0192() {
  exec ./game --level 0192 "$@"
}
action_0193() {
  exec ./game --level 0193 "$@"
}
action_0194() {
  exec ./game --level 0194 "$@"
}
action_0195() {
  exec ./game --level 0195 "$@"
}
action_0196() {
  exec ./game --level 0196 "$@"
}
action_0197() {
  exec ./game --level 0197 "$@"
}
action_0198() {
  exec ./game --level 0198 "$@"
}
action_0199() {
  exec ./game --level 0199 "$@"
}
action_0200() {
  exec ./game --level 0200 "$@"
}
action_0201() {
  exec ./game --level 0201 "$@"
}
action_0202() {
  exec ./game --level 0202 "$@"
}
action_0203() {
  exec ./game --level 0203 "$@"
}
action_0204() {
  exec ./game --level 0204 "$@"
}
action_0205() {
  exec ./game --level 0205 "$@"
}
action_0206() {
  exec ./game --level 0206 "$@"
}
action_0207() {
  exec ./game --level 0207 "$@"
}
action_0208() {
  exec ./game --level 0208 "$@"
}
action_0209() {
  exec ./game --level 0209 "$@"
}
action_0210() {
  exec ./game --level 0210 "$@"
}
action_0211() {
  exec ./game --level 0211 "$@"
}
action_0212() {
  exec ./game --level 0212 "$@"
}
action_0213() {
  exec ./game --level 0213 "$@"
}
action_0214() {
  exec ./game --level 0214 "$@"
}
action_0215() {
  exec ./game --level 0215 "$@"
}
action_0216() {
  exec ./game --level 0216 "$@"
}
action_0217() {
  exec ./game --level 0217 "$@"
}
action_0218() {
  exec ./game --level 0218 "$@"
}
action_0219() {
  exec ./game --level 0219 "$@"
}
action_0220() {
  exec ./game --level 0220 "$@"
}
action_0221() {
  exec ./game --level 0221 "$@"
}
action_0222() {
  exec ./game --level 0222 "$@"
}
action_0223() {
  exec ./game --level 0223 "$@"
}
action_0224() {
  exec ./game --level 0224 "$@"
}
action_0225() {
  exec ./game --level 0225 "$@"
}
action_0226() {
  exec ./game --level 0226 "$@"
}
action_0227() {
  exec ./game --level 0227 "$@"
}
action_0228() {
  exec ./game --level 0228 "$@"
}
action_0229() {
  exec ./game --level 0229 "$@"
}
action_0230() {
  exec ./game --level 0230 "$@"
}
action_0231() {
  exec ./game --level 0231 "$@"
}
action_0232() {
  exec ./game --level 0232 "$@"
}
action_0233() {
  exec ./game --level 0233 "$@"
}
action_0234() {
  exec ./game --level 0234 "$@"
}
action_0235() {
  exec ./game --level 0235 "$@"
}
action_0236() {
  exec ./game --level 0236 "$@"
}
action_0237() {
  exec ./game --level 0237 "$@"
}
action_0238() {
  exec ./game --level 0238 "$@"
}
action_0239() {
  exec ./game --level 0239 "$@"
}
action_0240() {
  exec ./game --level 0240 "$@"
}
action_0241() {
  exec ./game --level 0241 "$@"
}
action_0242() {
  exec ./game --level 0242 "$@"
}
action_0243() {
  exec ./game --level 0243 "$@"
}
action_0244() {
  exec ./game --level 0244 "$@"
}
action_0245() {
  exec ./game --level 0245 "$@"
}
action_0246() {
  exec ./game --level 0246 "$@"
}
action_0247() {
  exec ./game --level 0247 "$@"
}
action_0248() {
  exec ./game --level 0248 "$@"
}
action_0249() {
  exec ./game --level 0249 "$@"
}
action_0250() {
  exec ./game --level 0250 "$@"
}
action_0251() {
  exec ./game --level 0251 "$@"
}
action_0252() {
  exec ./game --level 0252 "$@"
}
action_0253() {
  exec ./game --level 0253 "$@"
}
action_0254() {
  exec ./game --level 0254 "$@"
}
action_0255() {
  exec ./game --level 0255 "$@"
}
action_0256() {
  exec ./game --level 0256 "$@"
}
action_0257() {
  exec ./game --level 0257 "$@"
}
action_0258() {
  exec ./game --level 0258 "$@"
}
action_0259() {
  exec ./game --level 0259 "$@"
}
action_0260() {
  exec ./game --level 0260 "$@"
}
action_0261() {
  exec ./game --level 0261 "$@"
}
action_0262() {
  exec ./game --level 0262 "$@"
}
action_0263() {
  exec ./game --level 0263 "$@"
}
action_0264() {
  exec ./game --level 0264 "$@"
}
action_0265() {
  exec ./game --level 0265 "$@"
}
action_0266() {
  exec ./game --level 0266 "$@"
}
action_0267() {
  exec ./game --level 0267 "$@"
}
action_0268() {
  exec ./game --level 0268 "$@"
}
action_0269() {
  exec ./game --level 0269 "$@"
}
action_0270() {
  exec ./game --level 0270 "$@"
}
action_0271() {
  exec ./game --level 0271 "$@"
}
action_0272() {
  exec ./game --level 0272 "$@"
}
action_0273() {
  exec ./game --level 0273 "$@"
}
action_0274() {
  exec ./game --level 0274 "$@"
}
action_0275() {
  exec ./game --level 0275 "$@"
}
action_0276() {
  exec ./game --level 0276 "$@"
}
action_0277() {
  exec ./game --level 0277 "$@"
}
action_0278() {
  exec ./game --level 0278 "$@"
}
action_0279() {
  exec ./game --level 0279 "$@"
}
action_0280() {
  exec ./game --level 0280 "$@"
}
action_0281() {
  exec ./game --level 0281 "$@"
}
action_0282() {
  exec ./game --level 0282 "$@"
}
action_0283() {
  exec ./game --level 0283 "$@"
}
action_0284() {
  exec ./game --level 0284 "$@"
}
action_0285() {
  exec ./game --level 0285 "$@"
}
action_0286() {
  exec ./game --level 0286 "$@"
}
action_0287() {
  exec ./game --level 0287 "$@"
}
action_0288() {
  exec ./game --level 0288 "$@"
}
action_0289() {
  exec ./game --level 0289 "$@"
}
action_0290() {
  exec ./game --level 0290 "$@"
}
action_0291() {
  exec ./game --level 0291 "$@"
}
action_0292() {
  exec ./game --level 0292 "$@"
}
action_0293() {
  exec ./game --level 0293 "$@"
}
action_0294() {
  exec ./game --level 0294 "$@"
}
action_0295() {
  exec ./game --level 0295 "$@"
}
action_0296() {
  exec ./game --level 0296 "$@"
}
action_0297() {
  exec ./game --level 0297 "$@"
}
action_0298() {
  exec ./game --level 0298 "$@"
}
action_0299() {
  exec ./game --level 0299 "$@"
}
action_0300() {
  exec ./game --level 0300 "$@"
}
action_0301() {
  exec ./game --level 0301 "$@"
}
action_0302() {
  exec ./game --level 0302 "$@"
}
action_0303() {
  exec ./game --level 0303 "$@"
}
action_0304() {
  exec ./game --level 0304 "$@"
}
action_0305() {
  exec ./game --level 0305 "$@"
}
action_0306() {
  exec ./game --level 0306 "$@"
}
action_0307() {
  exec ./game --level 0307 "$@"
}
action_0308() {
  exec ./game --level 0308 "$@"
}
action_0309() {
  exec ./game --level 0309 "$@"
}
action_0310() {
  exec ./game --level 0310 "$@"
}
action_0311() {
  exec ./game --level 0311 "$@"
}
action_0312() {
  exec ./game --level 0312 "$@"
}
action_0313() {
  exec ./game --level 0313 "$@"
}
action_0314() {
  exec ./game --level 0314 "$@"
}
action_0315() {
  exec ./game --level 0315 "$@"
}
action_0316() {
  exec ./game --level 0316 "$@"
}
action_0317() {
  exec ./game --level 0317 "$@"
}
action_0318() {
  exec ./game --level 0318 "$@"
}
action_0319() {
  exec ./game --level 0319 "$@"
}
action_0320() {
  exec ./game --level 0320 "$@"
}
action_0321() {
  exec ./game --level 0321 "$@"
}
action_0322() {
  exec ./game --level 0322 "$@"
}
action_0323() {
  exec ./game --level 0323 "$@"
}
action_0324() {
  exec ./game --level 0324 "$@"
}
action_0325() {
  exec ./game --level 0325 "$@"
}
action_0326() {
  exec ./game --level 0326 "$@"
}
action_0327() {
  exec ./game --level 0327 "$@"
}
action_0328() {
  exec ./game --level 0328 "$@"
}
action_0329() {
  exec ./game --level 0329 "$@"
}
action_0330() {
  exec ./game --level 0330 "$@"
}
action_0331() {
  exec ./game --level 0331 "$@"
}
action_0332() {
  exec ./game --level 0332 "$@"
}
action_0333() {
  exec ./game --level 0333 "$@"
}
action_0334() {
  exec ./game --level 0334 "$@"
}
action_0335() {
  exec ./game --level 0335 "$@"
}
action_0336() {
  exec ./game --level 0336 "$@"
}
action_0337() {
  exec ./game --level 0337 "$@"
}
action_0338() {
  exec ./game --level 0338 "$@"
}
action_0339() {
  exec ./game --level 0339 "$@"
}
action_0340() {
  exec ./game --level 0340 "$@"
}
action_0341() {
  exec ./game --level 0341 "$@"
}
action_0342() {
  exec ./game --level 0342 "$@"
}
action_0343() {
  exec ./game --level 0343 "$@"
}
action_0344() {
  exec ./game --level 0344 "$@"
}
action_0345() {
  exec ./game --level 0345 "$@"
}
action_0346() {
  exec ./game --level 0346 "$@"
}
action_0347() {
  exec ./game --level 0347 "$@"
}
action_0348() {
  exec ./game --level 0348 "$@"
}
action_0349() {
  exec ./game --level 0349 "$@"
}
action_0350() {
  exec ./game --level 0350 "$@"
}
action_0351() {
  exec ./game --level 0351 "$@"
}
action_0352() {
  exec ./game --level 0352 "$@"
}
action_0353() {
  exec ./game --level 0353 "$@"
}
action_0354() {
  exec ./game --level 0354 "$@"
}
action_0355() {
  exec ./game --level 0355 "$@"
}
action_0356() {
  exec ./game --level 0356 "$@"
}
action_0357() {
  exec ./game --level 0357 "$@"
}
action_0358() {
  exec ./game --level 0358 "$@"
}
action_0359() {
  exec ./game --level 0359 "$@"
}
action_0360() {
  exec ./game --level 0360 "$@"
}
action_0361() {
  exec ./game --level 0361 "$@"
}
action_0362() {
  exec ./game --level 0362 "$@"
}
action_0363() {
  exec ./game --level 0363 "$@"
}
action_0364() {
  exec ./game --level 0364 "$@"
}
action_0365() {
  exec ./game --level 0365 "$@"
}
action_0366() {
  exec ./game --level 0366 "$@"
}
action_0367() {
  exec ./game --level 0367 "$@"
}
action_0368() {
  exec ./game --level 0368 "$@"
}
action_0369() {
  exec ./game --level 0369 "$@"
}
action_0370() {
  exec ./game --level 0370 "$@"
}
action_0371() {
  exec ./game --level 0371 "$@"
}
action_0372() {
  exec ./game --level 0372 "$@"
}
action_0373() {
  exec ./game --level 0373 "$@"
}
action_0374() {
  exec ./game --level 0374 "$@"
}
action_0375() {
  exec ./game --level 0375 "$@"
}
action_0376() {
  exec ./game --level 0376 "$@"
}
action_0377() {
  exec ./game --level 0377 "$@"
}
action_0378() {
  exec ./game --level 0378 "$@"
}
action_0379() {
  exec ./game --level 0379 "$@"
}
action_0380() {
  exec ./game --level 0380 "$@"
}
action_0381() {
  exec ./game --level 0381 "$@"
}
action_0382() {
  exec ./game --level 0382 "$@"
}
action_0383() {
  exec ./game --level 0383 "$@"
}
action_0384() {
  exec ./game --level 0384 "$@"
}
action_0385() {
  exec ./game --level 0385 "$@"
}
action_0386() {
  exec ./game --level 0386 "$@"
}
action_0387() {
  exec ./game --level 0387 "$@"
}
action_0388() {
  exec ./game --level 0388 "$@"
}
action_0389() {
  exec ./game --level 0389 "$@"
}
action_0390() {
  exec ./game --level 0390 "$@"
}
action_0391() {
  exec ./game --level 0391 "$@"
}
action_0392() {
  exec ./game --level 0392 "$@"
}
action_0393() {
  exec ./game --level 0393 "$@"
}
action_0394() {
  exec ./game --level 0394 "$@"
}
action_0395() {
  exec ./game --level 0395 "$@"
}
action_0396() {
  exec ./game --level 0396 "$@"
}
action_0397() {
  exec ./game --level 0397 "$@"
}
action_0398() {
  exec ./game --level 0398 "$@"
}
action_0399() {
  exec ./game --level 0399 "$@"
}
action_0400() {
  exec ./game --level 0400 "$@"
}
action_0401() {
  exec ./game --level 0401 "$@"
}
action_0402() {
  exec ./game --level 0402 "$@"
}
action_0403() {
  exec ./game --level 0403 "$@"
}
action_0404() {
  exec ./game --level 0404 "$@"
}
action_0405() {
  exec ./game --level 0405 "$@"
}
action_0406() {
  exec ./game --level 0406 "$@"
}
action_0407() {
  exec ./game --level 0407 "$@"
}
action_0408() {
  exec ./game --level 0408 "$@"
}
action_0409() {
  exec ./game --level 0409 "$@"
}
action_0410() {
  exec ./game --level 0410 "$@"
}
action_0411() {
  exec ./game --level 0411 "$@"
}
action_0412() {
  exec ./game --level 0412 "$@"
}
action_0413() {
  exec ./game --level 0413 "$@"
}
action_0414() {
  exec ./game --level 0414 "$@"
}
action_0415() {
  exec ./game --level 0415 "$@"
}
action_0416() {
  exec ./game --level 0416 "$@"
}
action_0417() {
  exec ./game --level 0417 "$@"
}
action_0418() {
  exec ./game --level 0418 "$@"
}
action_0419() {
  exec ./game --level 0419 "$@"
}
action_0420() {
  exec ./game --level 0420 "$@"
}
action_0421() {
  exec ./game --level 0421 "$@"
}
action_0422() {
  exec ./game --level 0422 "$@"
}
action_0423() {
  exec ./game --level 0423 "$@"
}
action_0424() {
  exec ./game --level 0424 "$@"
}
action_0425() {
  exec ./game --level 0425 "$@"
}
action_0426() {
  exec ./game --level 0426 "$@"
}
action_0427() {
  exec ./game --level 0427 "$@"
}
action_0428() {
  exec ./game --level 0428 "$@"
}
action_0429() {
  exec ./game --level 0429 "$@"
}
action_0430() {
  exec ./game --level 0430 "$@"
}
action_0431() {
  exec ./game --level 0431 "$@"
}
action_0432() {
  exec ./game --level 0432 "$@"
}
action_0433() {
  exec ./game --level 0433 "$@"
}
action_0434() {
  exec ./game --level 0434 "$@"
}
action_0435() {
  exec ./game --level 0435 "$@"
}
action_0436() {
  exec ./game --level 0436 "$@"
}
action_0437() {
  exec ./game --level 0437 "$@"
}
action_0438() {
  exec ./game --level 0438 "$@"
}
action_0439() {
  exec ./game --level 0439 "$@"
}
action_0440() {
  exec ./game --level 0440 "$@"
}
action_0441() {
  exec ./game --level 0441 "$@"
}
action_0442() {
  exec ./game --level 0442 "$@"
}
action_0443() {
  exec ./game --level 0443 "$@"
}
action_0444() {
  exec ./game --level 0444 "$@"
}
action_0445() {
  exec ./game --level 0445 "$@"
}
action_0446() {
  exec ./game --level 0446 "$@"
}
action_0447() {
  exec ./game --level 0447 "$@"
}
action_0448() {
  exec ./game --level 0448 "$@"
}
action_0449() {
  exec ./game --level 0449 "$@"
}
action_0450() {
  exec ./game --level 0450 "$@"
}
action_0451() {
  exec ./game --level 0451 "$@"
}
action_0452() {
  exec ./game --level 0452 "$@"
}
action_0453() {
  exec ./game --level 0453 "$@"
}
action_0454() {
  exec ./game --level 0454 "$@"
}
action_0455() {
  exec ./game --level 0455 "$@"
}
action_0456() {
  exec ./game --level 0456 "$@"
}
action_0457() {
  exec ./game --level 0457 "$@"
}
action_0458() {
  exec ./game --level 0458 "$@"
}
action_0459() {
  exec ./game --level 0459 "$@"
}
action_0460() {
  exec ./game --level 0460 "$@"
}
action_0461() {
  exec ./game --level 0461 "$@"
}
action_0462() {
  exec ./game --level 0462 "$@"
}
action_0463() {
  exec ./game --level 0463 "$@"
}
action_0464() {
  exec ./game --level 0464 "$@"
}
action_0465() {
  exec ./game --level 0465 "$@"
}
action_0466() {
  exec ./game --level 0466 "$@"
}
action_0467() {
  exec ./game --level 0467 "$@"
}
action_0468() {
  exec ./game --level 0468 "$@"
}
action_0469() {
  exec ./game --level 0469 "$@"
}
action_0470() {
  exec ./game --level 0470 "$@"
}
action_0471() {
  exec ./game --level 0471 "$@"
}
action_0472() {
  exec ./game --level 0472 "$@"
}
action_0473() {
  exec ./game --level 0473 "$@"
}
action_0474() {
  exec ./game --level 0474 "$@"
}
action_0475() {
  exec ./game --level 0475 "$@"
}
action_0476() {
  exec ./game --level 0476 "$@"
}
action_0477() {
  exec ./game --level 0477 "$@"
}
action_0478() {
  exec ./game --level 0478 "$@"
}
action_0479() {
  exec ./game --level 0479 "$@"
}
action_0480() {
  exec ./game --level 0480 "$@"
}
action_0481() {
  exec ./game --level 0481 "$@"
}
action_0482() {
  exec ./game --level 0482 "$@"
}
action_0483() {
  exec ./game --level 0483 "$@"
}
action_0484() {
  exec ./game --level 0484 "$@"
}
action_0485() {
  exec ./game --level 0485 "$@"
}
action_0486() {
  exec ./game --level 0486 "$@"
}
action_0487() {
  exec ./game --level 0487 "$@"
}
action_0488() {
  exec ./game --level 0488 "$@"
}
action_0489() {
  exec ./game --level 0489 "$@"
}
action_0490() {
  exec ./game --level 0490 "$@"
}
action_0491() {
  exec ./game --level 0491 "$@"
}
action_0492() {
  exec ./game --level 0492 "$@"
}
action_0493() {
  exec ./game --level 0493 "$@"
}
action_0494() {
  exec ./game --level 0494 "$@"
}
action_0495() {
  exec ./game --level 0495 "$@"
}
action_0496() {
  exec ./game --level 0496 "$@"
}
action_0497() {
  exec ./game --level 0497 "$@"
}
action_0498() {
  exec ./game --level 0498 "$@"
}
action_0499() {
  exec ./game --level 0499 "$@"
}
action_0500() {
  exec ./game --level 0500 "$@"
}
action_0501() {
  exec ./game --level 0501 "$@"
}
action_0502() {
  exec ./game --level 0502 "$@"
}
action_0503() {
  exec ./game --level 0503 "$@"
}
action_0504() {
  exec ./game --level 0504 "$@"
}
action_0505() {
  exec ./game --level 0505 "$@"
}
action_0506() {
  exec ./game --level 0506 "$@"
}
action_0507() {
  exec ./game --level 0507 "$@"
}
action_0508() {
  exec ./game --level 0508 "$@"
}
action_0509() {
  exec ./game --level 0509 "$@"
}
action_0510() {
  exec ./game --level 0510 "$@"
}
action_0511() {
  exec ./game --level 0511 "$@"
}
action_0512() {
  exec ./game --level 0512 "$@"
}
action_0513() {
  exec ./game --level 0513 "$@"
}
action_0514() {
  exec ./game --level 0514 "$@"
}
action_0515() {
  exec ./game --level 0515 "$@"
}
action_0516() {
  exec ./game --level 0516 "$@"
}
action_0517() {
  exec ./game --level 0517 "$@"
}
action_0518() {
  exec ./game --level 0518 "$@"
}
action_0519() {
  exec ./game --level 0519 "$@"
}
action_0520() {
  exec ./game --level 0520 "$@"
}
action_0521() {
  exec ./game --level 0521 "$@"
}
action_0522() {
  exec ./game --level 0522 "$@"
}
action_0523() {
  exec ./game --level 0523 "$@"
}
action_0524() {
  exec ./game --level 0524 "$@"
}
action_0525() {
  exec ./game --level 0525 "$@"
}
action_0526() {
  exec ./game --level 0526 "$@"
}
action_0527() {
  exec ./game --level 0527 "$@"
}
action_0528() {
  exec ./game --level 0528 "$@"
}
action_0529() {
  exec ./game --level 0529 "$@"
}
action_0530() {
  exec ./game --level 0530 "$@"
}
action_0531() {
  exec ./game --level 0531 "$@"
}
action_0532() {
  exec ./game --level 0532 "$@"
}
action_0533() {
  exec ./game --level 0533 "$@"
}
action_0534() {
  exec ./game --level 0534 "$@"
}
action_0535() {
  exec ./game --level 0535 "$@"
}
action_0536() {
  exec ./game --level 0536 "$@"
}
action_0537() {
  exec ./game --level 0537 "$@"
}
action_0538() {
  exec ./game --level 0538 "$@"
}
action_0539() {
  exec ./game --level 0539 "$@"
}
action_0540() {
  exec ./game --level 0540 "$@"
}
action_0541() {
  exec ./game --level 0541 "$@"
}
action_0542() {
  exec ./game --level 0542 "$@"
}
action_0543() {
  exec ./game --level 0543 "$@"
}
action_0544() {
  exec ./game --level 0544 "$@"
}
action_0545() {
  exec ./game --level 0545 "$@"
}
action_0546() {
  exec ./game --level 0546 "$@"
}
action_0547() {
  exec ./game --level 0547 "$@"
}
action_0548() {
  exec ./game --level 0548 "$@"
}
action_0549() {
  exec ./game --level 0549 "$@"
}
action_0550() {
  exec ./game --level 0550 "$@"
}
action_0551() {
  exec ./game --level 0551 "$@"
}
action_0552() {
  exec ./game --level 0552 "$@"
}
action_0553() {
  exec ./game --level 0553 "$@"
}
action_0554() {
  exec ./game --level 0554 "$@"
}
action_0555() {
  exec ./game --level 0555 "$@"
}
action_0556() {
  exec ./game --level 0556 "$@"
}
action_0557() {
  exec ./game --level 0557 "$@"
}
action_0558() {
  exec ./game --level 0558 "$@"
}
action_0559() {
  exec ./game --level 0559 "$@"
}
action_0560() {
  exec ./game --level 0560 "$@"
}
action_0561() {
  exec ./game --level 0561 "$@"
}
action_0562() {
  exec ./game --level 0562 "$@"
}
action_0563() {
  exec ./game --level 0563 "$@"
}
action_0564() {
  exec ./game --level 0564 "$@"
}
action_0565() {
  exec ./game --level 0565 "$@"
}
action_0566() {
  exec ./game --level 0566 "$@"
}
action_0567() {
  exec ./game --level 0567 "$@"
}
action_0568() {
  exec ./game --level 0568 "$@"
}
action_0569() {
  exec ./game --level 0569 "$@"
}
action_0570() {
  exec ./game --level 0570 "$@"
}
action_0571() {
  exec ./game --level 0571 "$@"
}
action_0572() {
  exec ./game --level 0572 "$@"
}
action_0573() {
  exec ./game --level 0573 "$@"
}
action_0574() {
  exec ./game --level 0574 "$@"
}
action_0575() {
  exec ./game --level 0575 "$@"
}
action_0576() {
  exec ./game --level 0576 "$@"
}
action_0577() {
  exec ./game --level 0577 "$@"
}
action_0578() {
  exec ./game --level 0578 "$@"
}
action_0579() {
  exec ./game --level 0579 "$@"
}
action_0580() {
  exec ./game --level 0580 "$@"
}
action_0581() {
  exec ./game --level 0581 "$@"
}
action_0582() {
  exec ./game --level 0582 "$@"
}
action_0583() {
  exec ./game --level 0583 "$@"
}
action_0584() {
  exec ./game --level 0584 "$@"
}
action_0585() {
  exec ./game --level 0585 "$@"
}
action_0586() {
  exec ./game --level 0586 "$@"
}
action_0587() {
  exec ./game --level 0587 "$@"
}
action_0588() {
  exec ./game --level 0588 "$@"
}
action_0589() {
  exec ./game --level 0589 "$@"
}
action_0590() {
  exec ./game --level 0590 "$@"
}
action_0591() {
  exec ./game --level 0591 "$@"
}
action_0592() {
  exec ./game --level 0592 "$@"
}
action_0593() {
  exec ./game --level 0593 "$@"
}
action_0594() {
  exec ./game --level 0594 "$@"
}
action_0595() {
  exec ./game --level 0595 "$@"
}
action_0596() {
  exec ./game --level 0596 "$@"
}
action_0597() {
  exec ./game --level 0597 "$@"
}
action_0598() {
  exec ./game --level 0598 "$@"
}
action_0599() {
  exec ./game --level 0599 "$@"
}
action_0600() {
  exec ./game --level 0600 "$@"
}
action_0601() {
  exec ./game --level 0601 "$@"
}
action_0602() {
  exec ./game --level 0602 "$@"
}
action_0603() {
  exec ./game --level 0603 "$@"
}
action_0604() {
  exec ./game --level 0604 "$@"
}
action_0605() {
  exec ./game --level 0605 "$@"
}
action_0606() {
  exec ./game --level 0606 "$@"
}
action_0607() {
  exec ./game --level 0607 "$@"
}
action_0608() {
  exec ./game --level 0608 "$@"
}
action_0609() {
  exec ./game --level 0609 "$@"
}
action_0610() {
  exec ./game --level 0610 "$@"
}
action_0611() {
  exec ./game --level 0611 "$@"
}
action_0612() {
  exec ./game --level 0612 "$@"
}
action_0613() {
  exec ./game --level 0613 "$@"
}
action_0614() {
  exec ./game --level 0614 "$@"
}
action_0615() {
  exec ./game --level 0615 "$@"
}
action_0616() {
  exec ./game --level 0616 "$@"
}
action_0617() {
  exec ./game --level 0617 "$@"
}
action_0618() {
  exec ./game --level 0618 "$@"
}
action_0619() {
  exec ./game --level 0619 "$@"
}
action_0620() {
  exec ./game --level 0620 "$@"
}
action_0621() {
  exec ./game --level 0621 "$@"
}
action_0622() {
  exec ./game --level 0622 "$@"
}
action_0623() {
  exec ./game --level 0623 "$@"
}
action_0624() {
  exec ./game --level 0624 "$@"
}
action_0625() {
  exec ./game --level 0625 "$@"
}
action_0626() {
  exec ./game --level 0626 "$@"
}
action_0627() {
  exec ./game --level 0627 "$@"
}
action_0628() {
  exec ./game --level 0628 "$@"
}
action_0629() {
  exec ./game --level 0629 "$@"
}
action_0630() {
  exec ./game --level 0630 "$@"
}
action_0631() {
  exec ./game --level 0631 "$@"
}
action_0632() {
  exec ./game --level 0632 "$@"
}
action_0633() {
  exec ./game --level 0633 "$@"
}
action_0634() {
  exec ./game --level 0634 "$@"
}
action_0635() {
  exec ./game --level 0635 "$@"
}
action_0636() {
  exec ./game --level 0636 "$@"
}
action_0637() {
  exec ./game --level 0637 "$@"
}
action_0638() {
  exec ./game --level 0638 "$@"
}
action_0639() {
  exec ./game --level 0639 "$@"
}
action_0640() {
  exec ./game --level 0640 "$@"
}
action_0641() {
  exec ./game --level 0641 "$@"
}
action_0642() {
  exec ./game --level 0642 "$@"
}
action_0643() {
  exec ./game --level 0643 "$@"
}
action_0644() {
  exec ./game --level 0644 "$@"
}
action_0645() {
  exec ./game --level 0645 "$@"
}
action_0646() {
  exec ./game --level 0646 "$@"
}
action_0647() {
  exec ./game --level 0647 "$@"
}
action_0648() {
  exec ./game --level 0648 "$@"
}
action_0649() {
  exec ./game --level 0649 "$@"
}
action_0650() {
  exec ./game --level 0650 "$@"
}
action_0651() {
  exec ./game --level 0651 "$@"
}
action_0652() {
  exec ./game --level 0652 "$@"
}
action_0653() {
  exec ./game --level 0653 "$@"
}
action_0654() {
  exec ./game --level 0654 "$@"
}
action_0655() {
  exec ./game --level 0655 "$@"
}
action_0656() {
  exec ./game --level 0656 "$@"
}
action_0657() {
  exec ./game --level 0657 "$@"
}
action_0658() {
  exec ./game --level 0658 "$@"
}
action_0659() {
  exec ./game --level 0659 "$@"
}
action_0660() {
  exec ./game --level 0660 "$@"
}
action_0661() {
  exec ./game --level 0661 "$@"
}
action_0662() {
  exec ./game --level 0662 "$@"
}
action_0663() {
  exec ./game --level 0663 "$@"
}
action_0664() {
  exec ./game --level 0664 "$@"
}
action_0665() {
  exec ./game --level 0665 "$@"
}
action_0666() {
  exec ./game --level 0666 "$@"
}
action_0667() {
  exec ./game --level 0667 "$@"
}
action_0668() {
  exec ./game --level 0668 "$@"
}
action_0669() {
  exec ./game --level 0669 "$@"
}
action_0670() {
  exec ./game --level 0670 "$@"
}
action_0671() {
  exec ./game --level 0671 "$@"
}
action_0672() {
  exec ./game --level 0672 "$@"
}
action_0673() {
  exec ./game --level 0673 "$@"
}
action_0674() {
  exec ./game --level 0674 "$@"
}
action_0675() {
  exec ./game --level 0675 "$@"
}
action_0676() {
  exec ./game --level 0676 "$@"
}
action_0677() {
  exec ./game --level 0677 "$@"
}
action_0678() {
  exec ./game --level 0678 "$@"
}
action_0679() {
  exec ./game --level 0679 "$@"
}
action_0680() {
  exec ./game --level 0680 "$@"
}
action_0681() {
  exec ./game --level 0681 "$@"
}
action_0682() {
  exec ./game --level 0682 "$@"
}
action_0683() {
  exec ./game --level 0683 "$@"
}
action_0684() {
  exec ./game --level 0684 "$@"
}
action_0685() {
  exec ./game --level 0685 "$@"
}
action_0686() {
  exec ./game --level 0686 "$@"
}
action_0687() {
  exec ./game --level 0687 "$@"
}
action_0688() {
  exec ./game --level 0688 "$@"
}
action_0689() {
  exec ./game --level 0689 "$@"
}
action_0690() {
  exec ./game --level 0690 "$@"
}
action_0691() {
  exec ./game --level 0691 "$@"
}
action_0692() {
  exec ./game --level 0692 "$@"
}
action_0693() {
  exec ./game --level 0693 "$@"
}
action_0694() {
  exec ./game --level 0694 "$@"
}
action_0695() {
  exec ./game --level 0695 "$@"
}
action_0696() {
  exec ./game --level 0696 "$@"
}
action_0697() {
  exec ./game --level 0697 "$@"
}
action_0698() {
  exec ./game --level 0698 "$@"
}
action_0699() {
  exec ./game --level 0699 "$@"
}
action_0700() {
  exec ./game --level 0700 "$@"
}
action_0701() {
  exec ./game --level 0701 "$@"
}
action_0702() {
  exec ./game --level 0702 "$@"
}
action_0703() {
  exec ./game --level 0703 "$@"
}
action_0704() {
  exec ./game --level 0704 "$@"
}
action_0705() {
  exec ./game --level 0705 "$@"
}
action_0706() {
  exec ./game --level 0706 "$@"
}
action_0707() {
  exec ./game --level 0707 "$@"
}
action_0708() {
  exec ./game --level 0708 "$@"
}
action_0709() {
  exec ./game --level 0709 "$@"
}
action_0710() {
  exec ./game --level 0710 "$@"
}
action_0711() {
  exec ./game --level 0711 "$@"
}
action_0712() {
  exec ./game --level 0712 "$@"
}
action_0713() {
  exec ./game --level 0713 "$@"
}
action_0714() {
  exec ./game --level 0714 "$@"
}
action_0715() {
  exec ./game --level 0715 "$@"
}
action_0716() {
  exec ./game --level 0716 "$@"
}
action_0717() {
  exec ./game --level 0717 "$@"
}
action_0718() {
  exec ./game --level 0718 "$@"
}
action_0719() {
  exec ./game --level 0719 "$@"
}
action_0720() {
  exec ./game --level 0720 "$@"
}
action_0721() {
  exec ./game --level 0721 "$@"
}
action_0722() {
  exec ./game --level 0722 "$@"
}
action_0723() {
  exec ./game --level 0723 "$@"
}
action_0724() {
  exec ./game --level 0724 "$@"
}
action_0725() {
  exec ./game --level 0725 "$@"
}
action_0726() {
  exec ./game --level 0726 "$@"
}
action_0727() {
  exec ./game --level 0727 "$@"
}
action_0728() {
  exec ./game --level 0728 "$@"
}
action_0729() {
  exec ./game --level 0729 "$@"
}
action_0730() {
  exec ./game --level 0730 "$@"
}
action_0731() {
  exec ./game --level 0731 "$@"
}
action_0732() {
  exec ./game --level 0732 "$@"
}
action_0733() {
  exec ./game --level 0733 "$@"
}
action_0734() {
  exec ./game --level 0734 "$@"
}
action_0735() {
  exec ./game --level 0735 "$@"
}
action_0736() {
  exec ./game --level 0736 "$@"
}
action_0737() {
  exec ./game --level 0737 "$@"
}
action_0738() {
  exec ./game --level 0738 "$@"
}
action_0739() {
  exec ./game --level 0739 "$@"
}
action_0740() {
  exec ./game --level 0740 "$@"
}
action_0741() {
  exec ./game --level 0741 "$@"
}
action_0742() {
  exec ./game --level 0742 "$@"
}
action_0743() {
  exec ./game --level 0743 "$@"
}
action_0744() {
  exec ./game --level 0744 "$@"
}
action_0745() {
  exec ./game --level 0745 "$@"
}
action_0746() {
  exec ./game --level 0746 "$@"
}
action_0747() {
  exec ./game --level 0747 "$@"
}
action_0748() {
  exec ./game --level 0748 "$@"
}
action_0749() {
  exec ./game --level 0749 "$@"
}
action_0750() {
  exec ./game --level 0750 "$@"
}
action_0751() {
  exec ./game --level 0751 "$@"
}
action_0752() {
  exec ./game --level 0752 "$@"
}
action_0753() {
  exec ./game --level 0753 "$@"
}
action_0754() {
  exec ./game --level 0754 "$@"
}
action_0755() {
  exec ./game --level 0755 "$@"
}
action_0756() {
  exec ./game --level 0756 "$@"
}
action_0757() {
  exec ./game --level 0757 "$@"
}
action_0758() {
  exec ./game --level 0758 "$@"
}
action_0759() {
  exec ./game --level 0759 "$@"
}
action_0760() {
  exec ./game --level 0760 "$@"
}
action_0761() {
  exec ./game --level 0761 "$@"
}
action_0762() {
  exec ./game --level 0762 "$@"
}
action_0763() {
  exec ./game --level 0763 "$@"
}
action_0764() {
  exec ./game --level 0764 "$@"
}
action_0765() {
  exec ./game --level 0765 "$@"
}
action_0766() {
  exec ./game --level 0766 "$@"
}
action_0767() {
  exec ./game --level 0767 "$@"
}
action_0768() {
  exec ./game --level 0768 "$@"
}
action_0769() {
  exec ./game --level 0769 "$@"
}
action_0770() {
  exec ./game --level 0770 "$@"
}
action_0771() {
  exec ./game --level 0771 "$@"
}
action_0772() {
  exec ./game --level 0772 "$@"
}
action_0773() {
  exec ./game --level 0773 "$@"
}
action_0774() {
  exec ./game --level 0774 "$@"
}
action_0775() {
  exec ./game --level 0775 "$@"
}
action_0776() {
  exec ./game --level 0776 "$@"
}
action_0777() {
  exec ./game --level 0777 "$@"
}
action_0778() {
  exec ./game --level 0778 "$@"
}
action_0779() {
  exec ./game --level 0779 "$@"
}
action_0780() {
  exec ./game --level 0780 "$@"
}
action_0781() {
  exec ./game --level 0781 "$@"
}
action_0782() {
  exec ./game --level 0782 "$@"
}
action_0783() {
  exec ./game --level 0783 "$@"
}
action_0784() {
  exec ./game --level 0784 "$@"
}
action_0785() {
  exec ./game --level 0785 "$@"
}
action_0786() {
  exec ./game --level 0786 "$@"
}
action_0787() {
  exec ./game --level 0787 "$@"
}
action_0788() {
  exec ./game --level 0788 "$@"
}
action_0789() {
  exec ./game --level 0789 "$@"
}
action_0790() {
  exec ./game --level 0790 "$@"
}
action_0791() {
  exec ./game --level 0791 "$@"
}
action_0792() {
  exec ./game --level 0792 "$@"
}
action_0793() {
  exec ./game --level 0793 "$@"
}
action_0794() {
  exec ./game --level 0794 "$@"
}
action_0795() {
  exec ./game --level 0795 "$@"
}
action_0796() {
  exec ./game --level 0796 "$@"
}
action_0797() {
  exec ./game --level 0797 "$@"
}
action_0798() {
  exec ./game --level 0798 "$@"
}
action_0799() {
  exec ./game --level 0799 "$@"
}
action_0800() {
  exec ./game --level 0800 "$@"
}
action_0801() {
  exec ./game --level 0801 "$@"
}
action_0802() {
  exec ./game --level 0802 "$@"
}
action_0803() {
  exec ./game --level 0803 "$@"
}
action_0804() {
  exec ./game --level 0804 "$@"
}
action_0805() {
  exec ./game --level 0805 "$@"
}
action_0806() {
  exec ./game --level 0806 "$@"
}
action_0807() {
  exec ./game --level 0807 "$@"
}
action_0808() {
  exec ./game --level 0808 "$@"
}
action_0809() {
  exec ./game --level 0809 "$@"
}
action_0810() {
  exec ./game --level 0810 "$@"
}
action_0811() {
  exec ./game --level 0811 "$@"
}
action_0812() {
  exec ./game --level 0812 "$@"
}
action_0813() {
  exec ./game --level 0813 "$@"
}
action_0814() {
  exec ./game --level 0814 "$@"
}
action_0815() {
  exec ./game --level 0815 "$@"
}
action_0816() {
  exec ./game --level 0816 "$@"
}
action_0817() {
  exec ./game --level 0817 "$@"
}
action_0818() {
  exec ./game --level 0818 "$@"
}
action_0819() {
  exec ./game --level 0819 "$@"
}
action_0820() {
  exec ./game --level 0820 "$@"
}
action_0821() {
  exec ./game --level 0821 "$@"
}
action_0822() {
  exec ./game --level 0822 "$@"
}
action_0823() {
  exec ./game --level 0823 "$@"
}
action_0824() {
  exec ./game --level 0824 "$@"
}
action_0825() {
  exec ./game --level 0825 "$@"
}
action_0826() {
  exec ./game --level 0826 "$@"
}
action_0827() {
  exec ./game --level 0827 "$@"
}
action_0828() {
  exec ./game --level 0828 "$@"
}
action_0829() {
  exec ./game --level 0829 "$@"
}
action_0830() {
  exec ./game --level 0830 "$@"
}
action_0831() {
  exec ./game --level 0831 "$@"
}
action_0832() {
  exec ./game --level 0832 "$@"
}
action_0833() {
  exec ./game --level 0833 "$@"
}
action_0834() {
  exec ./game --level 0834 "$@"
}
action_0835() {
  exec ./game --level 0835 "$@"
}
action_0836() {
  exec ./game --level 0836 "$@"
}
action_0837() {
  exec ./game --level 0837 "$@"
}
action_0838() {
  exec ./game --level 0838 "$@"
}
action_0839() {
  exec ./game --level 0839 "$@"
}
action_0840() {
  exec ./game --level 0840 "$@"
}
action_0841() {
  exec ./game --level 0841 "$@"
}
action_0842() {
  exec ./game --level 0842 "$@"
}
action_0843() {
  exec ./game --level 0843 "$@"
}
action_0844() {
  exec ./game --level 0844 "$@"
}
action_0845() {
  exec ./game --level 0845 "$@"
}
action_0846() {
  exec ./game --level 0846 "$@"
}
action_0847() {
  exec ./game --level 0847 "$@"
}
action_0848() {
  exec ./game --level 0848 "$@"
}
action_0849() {
  exec ./game --level 0849 "$@"
}
action_0850() {
  exec ./game --level 0850 "$@"
}
action_0851() {
  exec ./game --level 0851 "$@"
}
action_0852() {
  exec ./game --level 0852 "$@"
}
action_0853() {
  exec ./game --level 0853 "$@"
}
action_0854() {
  exec ./game --level 0854 "$@"
}
action_0855() {
  exec ./game --level 0855 "$@"
}
action_0856() {
  exec ./game --level 0856 "$@"
}
action_0857() {
  exec ./game --level 0857 "$@"
}
action_0858() {
  exec ./game --level 0858 "$@"
}
action_0859() {
  exec ./game --level 0859 "$@"
}
action_0860() {
  exec ./game --level 0860 "$@"
}
action_0861() {
  exec ./game --level 0861 "$@"
}
action_0862() {
  exec ./game --level 0862 "$@"
}
action_0863() {
  exec ./game --level 0863 "$@"
}
action_0864() {
  exec ./game --level 0864 "$@"
}
action_0865() {
  exec ./game --level 0865 "$@"
}
action_0866() {
  exec ./game --level 0866 "$@"
}
action_0867() {
  exec ./game --level 0867 "$@"
}
action_0868() {
  exec ./game --level 0868 "$@"
}
action_0869() {
  exec ./game --level 0869 "$@"
}
action_0870() {
  exec ./game --level 0870 "$@"
}
action_0871() {
  exec ./game --level 0871 "$@"
}
action_0872() {
  exec ./game --level 0872 "$@"
}
action_0873() {
  exec ./game --level 0873 "$@"
}
action_0874() {
  exec ./game --level 0874 "$@"
}
action_0875() {
  exec ./game --level 0875 "$@"
}
action_0876() {
  exec ./game --level 0876 "$@"
}
action_0877() {
  exec ./game --level 0877 "$@"
}
action_0878() {
  exec ./game --level 0878 "$@"
}
action_0879() {
  exec ./game --level 0879 "$@"
}
action_0880() {
  exec ./game --level 0880 "$@"
}
action_0881() {
  exec ./game --level 0881 "$@"
}
action_0882() {
  exec ./game --level 0882 "$@"
}
action_0883() {
  exec ./game --level 0883 "$@"
}
action_0884() {
  exec ./game --level 0884 "$@"
}
action_0885() {
  exec ./game --level 0885 "$@"
}
action_0886() {
  exec ./game --level 0886 "$@"
}
action_0887() {
  exec ./game --level 0887 "$@"
}
action_0888() {
  exec ./game --level 0888 "$@"
}
action_0889() {
  exec ./game --level 0889 "$@"
}
action_0890() {
  exec ./game --level 0890 "$@"
}
action_0891() {
  exec ./game --level 0891 "$@"
}
action_0892() {
  exec ./game --level 0892 "$@"
}
action_0893() {
  exec ./game --level 0893 "$@"
}
action_0894() {
  exec ./game --level 0894 "$@"
}
action_0895() {
  exec ./game --level 0895 "$@"
}
action_0896() {
  exec ./game --level 0896 "$@"
}
action_0897() {
  exec ./game --level 0897 "$@"
}
action_0898() {
  exec ./game --level 0898 "$@"
}
action_0899() {
  exec ./game --level 0899 "$@"
}
action_0900() {
  exec ./game --level 0900 "$@"
}
action_0901() {
  exec ./game --level 0901 "$@"
}
action_0902() {
  exec ./game --level 0902 "$@"
}
action_0903() {
  exec ./game --level 0903 "$@"
}
action_0904() {
  exec ./game --level 0904 "$@"
}
action_0905() {
  exec ./game --level 0905 "$@"
}
action_0906() {
  exec ./game --level 0906 "$@"
}
action_0907() {
  exec ./game --level 0907 "$@"
}
action_0908() {
  exec ./game --level 0908 "$@"
}
action_0909() {
  exec ./game --level 0909 "$@"
}
action_0910() {
  exec ./game --level 0910 "$@"
}
action_0911() {
  exec ./game --level 0911 "$@"
}
action_0912() {
  exec ./game --level 0912 "$@"
}
action_0913() {
  exec ./game --level 0913 "$@"
}
action_0914() {
  exec ./game --level 0914 "$@"
}
action_0915() {
  exec ./game --level 0915 "$@"
}
action_0916() {
  exec ./game --level 0916 "$@"
}
action_0917() {
  exec ./game --level 0917 "$@"
}
action_0918() {
  exec ./game --level 0918 "$@"
}
action_0919() {
  exec ./game --level 0919 "$@"
}
action_0920() {
  exec ./game --level 0920 "$@"
}
action_0921() {
  exec ./game --level 0921 "$@"
}
action_0922() {
  exec ./game --level 0922 "$@"
}
action_0923() {
  exec ./game --level 0923 "$@"
}
action_0924() {
  exec ./game --level 0924 "$@"
}
action_0925() {
  exec ./game --level 0925 "$@"
}
action_0926() {
  exec ./game --level 0926 "$@"
}
action_0927() {
  exec ./game --level 0927 "$@"
}
action_0928() {
  exec ./game --level 0928 "$@"
}
action_0929() {
  exec ./game --level 0929 "$@"
}
action_0930() {
  exec ./game --level 0930 "$@"
}
action_0931() {
  exec ./game --level 0931 "$@"
}
action_0932() {
  exec ./game --level 0932 "$@"
}
action_0933() {
  exec ./game --level 0933 "$@"
}
action_0934() {
  exec ./game --level 0934 "$@"
}
action_0935() {
  exec ./game --level 0935 "$@"
}
action_0936() {
  exec ./game --level 0936 "$@"
}
action_0937() {
  exec ./game --level 0937 "$@"
}
action_0938() {
  exec ./game --level 0938 "$@"
}
action_0939() {
  exec ./game --level 0939 "$@"
}
action_0940() {
  exec ./game --level 0940 "$@"
}
action_0941() {
  exec ./game --level 0941 "$@"
}
action_0942() {
  exec ./game --level 0942 "$@"
}
action_0943() {
  exec ./game --level 0943 "$@"
}
action_0944() {
  exec ./game --level 0944 "$@"
}
action_0945() {
  exec ./game --level 0945 "$@"
}
action_0946() {
  exec ./game --level 0946 "$@"
}
action_0947() {
  exec ./game --level 0947 "$@"
}
action_0948() {
  exec ./game --level 0948 "$@"
}
action_0949() {
  exec ./game --level 0949 "$@"
}
action_0950() {
  exec ./game --level 0950 "$@"
}
action_0951() {
  exec ./game --level 0951 "$@"
}
action_0952() {
  exec ./game --level 0952 "$@"
}
action_0953() {
  exec ./game --level 0953 "$@"
}
action_0954() {
  exec ./game --level 0954 "$@"
}
action_0955() {
  exec ./game --level 0955 "$@"
}
action_0956() {
  exec ./game --level 0956 "$@"
}
action_0957() {
  exec ./game --level 0957 "$@"
}
action_0958() {
  exec ./game --level 0958 "$@"
}
action_0959() {
  exec ./game --level 0959 "$@"
}
action_0960() {
  exec ./game --level 0960 "$@"
}
action_0961() {
  exec ./game --level 0961 "$@"
}
action_0962() {
  exec ./game --level 0962 "$@"
}
action_0963() {
  exec ./game --level 0963 "$@"
}
action_0964() {
  exec ./game --level 0964 "$@"
}
action_0965() {
  exec ./game --level 0965 "$@"
}
action_0966() {
  exec ./game --level 0966 "$@"
}
action_0967() {
  exec ./game --level 0967 "$@"
}
action_0968() {
  exec ./game --level 0968 "$@"
}
action_0969() {
  exec ./game --level 0969 "$@"
}
action_0970() {
  exec ./game --level 0970 "$@"
}
action_0971() {
  exec ./game --level 0971 "$@"
}
action_0972() {
  exec ./game --level 0972 "$@"
}
action_0973() {
  exec ./game --level 0973 "$@"
}
action_0974() {
  exec ./game --level 0974 "$@"
}
action_0975() {
  exec ./game --level 0975 "$@"
}
action_0976() {
  exec ./game --level 0976 "$@"
}
action_0977() {
  exec ./game --level 0977 "$@"
}
action_0978() {
  exec ./game --level 0978 "$@"
}
action_0979() {
  exec ./game --level 0979 "$@"
}
action_0980() {
  exec ./game --level 0980 "$@"
}
action_0981() {
  exec ./game --level 0981 "$@"
}
action_0982() {
  exec ./game --level 0982 "$@"
}
action_0983() {
  exec ./game --level 0983 "$@"
}
action_0984() {
  exec ./game --level 0984 "$@"
}
action_0985() {
  exec ./game --level 0985 "$@"
}
action_0986() {
  exec ./game --level 0986 "$@"
}
action_0987() {
  exec ./game --level 0987 "$@"
}
action_0988() {
  exec ./game --level 0988 "$@"
}
action_0989() {
  exec ./game --level 0989 "$@"
}
action_0990() {
  exec ./game --level 0990 "$@"
}
action_0991() {
  exec ./game --level 0991 "$@"
}
action_0992() {
  exec ./game --level 0992 "$@"
}
action_0993() {
  exec ./game --level 0993 "$@"
}
action_0994() {
  exec ./game --level 0994 "$@"
}
action_0995() {
  exec ./game --level 0995 "$@"
}
action_0996() {
  exec ./game --level 0996 "$@"
}
action_0997() {
  exec ./game --level 0997 "$@"
}
action_0998() {
  exec ./game --level 0998 "$@"
}
action_0999() {
  exec ./game --level 0999 "$@"
}
action_1000() {
  exec ./game --level 1000 "$@"
}
action_1001() {
  exec ./game --level 1001 "$@"
}
action_1002() {
  exec ./game --level 1002 "$@"
}
action_1003() {
  exec ./game --level 1003 "$@"
}
action_1004() {
  exec ./game --level 1004 "$@"
}
action_1005() {
  exec ./game --level 1005 "$@"
}
action_1006() {
  exec ./game --level 1006 "$@"
}
action_1007() {
  exec ./game --level 1007 "$@"
}
action_1008() {
  exec ./game --level 1008 "$@"
}
action_1009() {
  exec ./game --level 1009 "$@"
}
action_1010() {
  exec ./game --level 1010 "$@"
}
action_1011() {
  exec ./game --level 1011 "$@"
}
action_1012() {
  exec ./game --level 1012 "$@"
}
action_1013() {
  exec ./game --level 1013 "$@"
}
action_1014() {
  exec ./game --level 1014 "$@"
}
action_1015() {
  exec ./game --level 1015 "$@"
}
action_1016() {
  exec ./game --level 1016 "$@"
}
action_1017() {
  exec ./game --level 1017 "$@"
}
action_1018() {
  exec ./game --level 1018 "$@"
}
action_1019() {
  exec ./game --level 1019 "$@"
}
action_1020() {
  exec ./game --level 1020 "$@"
}
action_1021() {
  exec ./game --level 1021 "$@"
}
action_1022() {
  exec ./game --level 1022 "$@"
}
action_1023() {
  exec ./game --level 1023 "$@"
}
action_1024() {
  exec ./game --level 1024 "$@"
}
action_1025() {
  exec ./game --level 1025 "$@"
}
action_1026() {
  exec ./game --level 1026 "$@"
}
action_1027() {
  exec ./game --level 1027 "$@"
}
action_1028() {
  exec ./game --level 1028 "$@"
}
action_1029() {
  exec ./game --level 1029 "$@"
}
action_1030() {
  exec ./game --level 1030 "$@"
}
action_1031() {
  exec ./game --level 1031 "$@"
}
action_1032() {
  exec ./game --level 1032 "$@"
}
action_1033() {
  exec ./game --level 1033 "$@"
}
action_1034() {
  exec ./game --level 1034 "$@"
}
action_1035() {
  exec ./game --level 1035 "$@"
}
action_1036() {
  exec ./game --level 1036 "$@"
}
action_1037() {
  exec ./game --level 1037 "$@"
}
action_1038() {
  exec ./game --level 1038 "$@"
}
action_1039() {
  exec ./game --level 1039 "$@"
}
action_1040() {
  exec ./game --level 1040 "$@"
}
action_1041() {
  exec ./game --level 1041 "$@"
}
action_1042() {
  exec ./game --level 1042 "$@"
}
action_1043() {
  exec ./game --level 1043 "$@"
}
action_1044() {
  exec ./game --level 1044 "$@"
}
action_1045() {
  exec ./game --level 1045 "$@"
}
action_1046() {
  exec ./game --level 1046 "$@"
}
action_1047() {
  exec ./game --level 1047 "$@"
}
action_1048() {
  exec ./game --level 1048 "$@"
}
action_1049() {
  exec ./game --level 1049 "$@"
}
action_1050() {
  exec ./game --level 1050 "$@"
}
action_1051() {
  exec ./game --level 1051 "$@"
}
action_1052() {
  exec ./game --level 1052 "$@"
}
action_1053() {
  exec ./game --level 1053 "$@"
}
action_1054() {
  exec ./game --level 1054 "$@"
}
action_1055() {
  exec ./game --level 1055 "$@"
}
action_1056() {
  exec ./game --level 1056 "$@"
}
action_1057() {
  exec ./game --level 1057 "$@"
}
action_1058() {
  exec ./game --level 1058 "$@"
}
action_1059() {
  exec ./game --level 1059 "$@"
}
action_1060() {
  exec ./game --level 1060 "$@"
}
action_1061() {
  exec ./game --level 1061 "$@"
}
action_1062() {
  exec ./game --level 1062 "$@"
}
action_1063() {
  exec ./game --level 1063 "$@"
}
action_1064() {
  exec ./game --level 1064 "$@"
}
action_1065() {
  exec ./game --level 1065 "$@"
}
action_1066() {
  exec ./game --level 1066 "$@"
}
action_1067() {
  exec ./game --level 1067 "$@"
}
action_1068() {
  exec ./game --level 1068 "$@"
}
action_1069() {
  exec ./game --level 1069 "$@"
}
action_1070() {
  exec ./game --level 1070 "$@"
}
action_1071() {
  exec ./game --level 1071 "$@"
}
action_1072() {
  exec ./game --level 1072 "$@"
}
action_1073() {
  exec ./game --level 1073 "$@"
}
action_1074() {
  exec ./game --level 1074 "$@"
}
action_1075() {
  exec ./game --level 1075 "$@"
}
action_1076() {
  exec ./game --level 1076 "$@"
}
action_1077() {
  exec ./game --level 1077 "$@"
}
action_1078() {
  exec ./game --level 1078 "$@"
}
action_1079() {
  exec ./game --level 1079 "$@"
}
action_1080() {
  exec ./game --level 1080 "$@"
}
action_1081() {
  exec ./game --level 1081 "$@"
}
action_1082() {
  exec ./game --level 1082 "$@"
}
action_1083() {
  exec ./game --level 1083 "$@"
}
action_1084() {
  exec ./game --level 1084 "$@"
}
action_1085() {
  exec ./game --level 1085 "$@"
}
action_1086() {
  exec ./game --level 1086 "$@"
}
action_1087() {
  exec ./game --level 1087 "$@"
}
action_1088() {
  exec ./game --level 1088 "$@"
}
action_1089() {
  exec ./game --level 1089 "$@"
}
action_1090() {
  exec ./game --level 1090 "$@"
}
action_1091() {
  exec ./game --level 1091 "$@"
}
action_1092() {
  exec ./game --level 1092 "$@"
}
action_1093() {
  exec ./game --level 1093 "$@"
}
action_1094() {
  exec ./game --level 1094 "$@"
}
action_1095() {
  exec ./game --level 1095 "$@"
}
action_1096() {
  exec ./game --level 1096 "$@"
}
action_1097() {
  exec ./game --level 1097 "$@"
}
action_1098() {
  exec ./game --level 1098 "$@"
}
action_1099() {
  exec ./game --level 1099 "$@"
}
action_1100() {
  exec ./game --level 1100 "$@"
}
action_1101() {
  exec ./game --level 1101 "$@"
}
action_1102() {
  exec ./game --level 1102 "$@"
}
action_1103() {
  exec ./game --level 1103 "$@"
}
action_1104() {
  exec ./game --level 1104 "$@"
}
action_1105() {
  exec ./game --level 1105 "$@"
}
action_1106() {
  exec ./game --level 1106 "$@"
}
action_1107() {
  exec ./game --level 1107 "$@"
}
action_1108() {
  exec ./game --level 1108 "$@"
}
action_1109() {
  exec ./game --level 1109 "$@"
}
action_1110() {
  exec ./game --level 1110 "$@"
}
action_1111() {
  exec ./game --level 1111 "$@"
}
action_1112() {
  exec ./game --level 1112 "$@"
}
action_1113() {
  exec ./game --level 1113 "$@"
}
action_1114() {
  exec ./game --level 1114 "$@"
}
action_1115() {
  exec ./game --level 1115 "$@"
}
action_1116() {
  exec ./game --level 1116 "$@"
}
action_1117() {
  exec ./game --level 1117 "$@"
}
action_1118() {
  exec ./game --level 1118 "$@"
}
action_1119() {
  exec ./game --level 1119 "$@"
}
action_1120() {
  exec ./game --level 1120 "$@"
}
action_1121() {
  exec ./game --level 1121 "$@"
}
action_1122() {
  exec ./game --level 1122 "$@"
}
action_1123() {
  exec ./game --level 1123 "$@"
}
action_1124() {
  exec ./game --level 1124 "$@"
}
action_1125() {
  exec ./game --level 1125 "$@"
}
action_1126() {
  exec ./game --level 1126 "$@"
}
action_1127() {
  exec ./game --level 1127 "$@"
}
action_1128() {
  exec ./game --level 1128 "$@"
}
action_1129() {
  exec ./game --level 1129 "$@"
}
action_1130() {
  exec ./game --level 1130 "$@"
}
action_1131() {
  exec ./game --level 1131 "$@"
}
action_1132() {
  exec ./game --level 1132 "$@"
}
action_1133() {
  exec ./game --level 1133 "$@"
}
action_1134() {
  exec ./game --level 1134 "$@"
}
action_1135() {
  exec ./game --level 1135 "$@"
}
action_1136() {
  exec ./game --level 1136 "$@"
}
action_1137() {
  exec ./game --level 1137 "$@"
}
action_1138() {
  exec ./game --level 1138 "$@"
}
action_1139() {
  exec ./game --level 1139 "$@"
}
action_1140() {
  exec ./game --level 1140 "$@"
}
action_1141() {
  exec ./game --level 1141 "$@"
}
action_1142() {
  exec ./game --level 1142 "$@"
}
action_1143() {
  exec ./game --level 1143 "$@"
}
action_1144() {
  exec ./game --level 1144 "$@"
}
action_1145() {
  exec ./game --level 1145 "$@"
}
action_1146() {
  exec ./game --level 1146 "$@"
}
action_1147() {
  exec ./game --level 1147 "$@"
}
action_1148() {
  exec ./game --level 1148 "$@"
}
action_1149() {
  exec ./game --level 1149 "$@"
}
action_1150() {
  exec ./game --level 1150 "$@"
}
action_1151() {
  exec ./game --level 1151 "$@"
}
action_1152() {
  exec ./game --level 1152 "$@"
}
action_1153() {
  exec ./game --level 1153 "$@"
}
action_1154() {
  exec ./game --level 1154 "$@"
}
action_1155() {
  exec ./game --level 1155 "$@"
}
action_1156() {
  exec ./game --level 1156 "$@"
}
action_1157() {
  exec ./game --level 1157 "$@"
}
action_1158() {
  exec ./game --level 1158 "$@"
}
action_1159() {
  exec ./game --level 1159 "$@"
}
action_1160() {
  exec ./game --level 1160 "$@"
}
action_1161() {
  exec ./game --level 1161 "$@"
}
action_1162() {
  exec ./game --level 1162 "$@"
}
action_1163() {
  exec ./game --level 1163 "$@"
}
action_1164() {
  exec ./game --level 1164 "$@"
}
action_1165() {
  exec ./game --level 1165 "$@"
}
action_1166() {
  exec ./game --level 1166 "$@"
}
action_1167() {
  exec ./game --level 1167 "$@"
}
action_1168() {
  exec ./game --level 1168 "$@"
}
action_1169() {
  exec ./game --level 1169 "$@"
}
action_1170() {
  exec ./game --level 1170 "$@"
}
action_1171() {
  exec ./game --level 1171 "$@"
}
action_1172() {
  exec ./game --level 1172 "$@"
}
action_1173() {
  exec ./game --level 1173 "$@"
}
action_1174() {
  exec ./game --level 1174 "$@"
}
action_1175() {
  exec ./game --level 1175 "$@"
}
action_1176() {
  exec ./game --level 1176 "$@"
}
action_1177() {
  exec ./game --level 1177 "$@"
}
action_1178() {
  exec ./game --level 1178 "$@"
}
action_1179() {
  exec ./game --level 1179 "$@"
}
action_1180() {
  exec ./game --level 1180 "$@"
}
action_1181() {
  exec ./game --level 1181 "$@"
}
action_1182() {
  exec ./game --level 1182 "$@"
}
action_1183() {
  exec ./game --level 1183 "$@"
}
action_1184() {
  exec ./game --level 1184 "$@"
}
action_1185() {
  exec ./game --level 1185 "$@"
}
action_1186() {
  exec ./game --level 1186 "$@"
}
action_1187() {
  exec ./game --level 1187 "$@"
}
action_1188() {
  exec ./game --level 1188 "$@"
}
action_1189() {
  exec ./game --level 1189 "$@"
}
action_1190() {
  exec ./game --level 1190 "$@"
}
action_1191() {
  exec ./game --level 1191 "$@"
}
action_1192() {
  exec ./game --level 1192 "$@"
}
action_1193() {
  exec ./game --level 1193 "$@"
}
action_1194() {
  exec ./game --level 1194 "$@"
}
action_1195() {
  exec ./game --level 1195 "$@"
}
action_1196() {
  exec ./game --level 1196 "$@"
}
action_1197() {
  exec ./game --level 1197 "$@"
}
action_1198() {
  exec ./game --level 1198 "$@"
}
action_1199() {
  exec ./game --level 1199 "$@"
}
action_1200() {
  exec ./game --level 1200 "$@"
}
action_1201() {
  exec ./game --level 1201 "$@"
}
action_1202() {
  exec ./game --level 1202 "$@"
}
action_1203() {
  exec ./game --level 1203 "$@"
}
action_1204() {
  exec ./game --level 1204 "$@"
}
action_1205() {
  exec ./game --level 1205 "$@"
}
action_1206() {
  exec ./game --level 1206 "$@"
}
action_1207() {
  exec ./game --level 1207 "$@"
}
action_1208() {
  exec ./game --level 1208 "$@"
}
action_1209() {
  exec ./game --level 1209 "$@"
}
action_1210() {
  exec ./game --level 1210 "$@"
}
action_1211() {
  exec ./game --level 1211 "$@"
}
action_1212() {
  exec ./game --level 1212 "$@"
}
action_1213() {
  exec ./game --level 1213 "$@"
}
action_1214() {
  exec ./game --level 1214 "$@"
}
action_1215() {
  exec ./game --level 1215 "$@"
}
action_1216() {
  exec ./game --level 1216 "$@"
}
action_1217() {
  exec ./game --level 1217 "$@"
}
action_1218() {
  exec ./game --level 1218 "$@"
}
action_1219() {
  exec ./game --level 1219 "$@"
}
action_1220() {
  exec ./game --level 1220 "$@"
}
action_1221() {
  exec ./game --level 1221 "$@"
}
action_1222() {
  exec ./game --level 1222 "$@"
}
action_1223() {
  exec ./game --level 1223 "$@"
}
action_1224() {
  exec ./game --level 1224 "$@"
}
action_1225() {
  exec ./game --level 1225 "$@"
}
action_1226() {
  exec ./game --level 1226 "$@"
}
action_1227() {
  exec ./game --level 1227 "$@"
}
action_1228() {
  exec ./game --level 1228 "$@"
}
action_1229() {
  exec ./game --level 1229 "$@"
}
action_1230() {
  exec ./game --level 1230 "$@"
}
action_1231() {
  exec ./game --level 1231 "$@"
}
action_1232() {
  exec ./game --level 1232 "$@"
}
action_1233() {
  exec ./game --level 1233 "$@"
}
action_1234() {
  exec ./game --level 1234 "$@"
}
action_1235() {
  exec ./game --level 1235 "$@"
}
action_1236() {
  exec ./game --level 1236 "$@"
}
action_1237() {
  exec ./game --level 1237 "$@"
}
action_1238() {
  exec ./game --level 1238 "$@"
}
action_1239() {
  exec ./game --level 1239 "$@"
}
action_1240() {
  exec ./game --level 1240 "$@"
}
action_1241() {
  exec ./game --level 1241 "$@"
}
action_1242() {
  exec ./game --level 1242 "$@"
}
action_1243() {
  exec ./game --level 1243 "$@"
}
action_1244() {
  exec ./game --level 1244 "$@"
}
action_1245() {
  exec ./game --level 1245 "$@"
}
action_1246() {
  exec ./game --level 1246 "$@"
}
action_1247() {
  exec ./game --level 1247 "$@"
}
action_1248() {
  exec ./game --level 1248 "$@"
}
action_1249() {
  exec ./game --level 1249 "$@"
}
action_1250() {
  exec ./game --level 1250 "$@"
}
action_1251() {
  exec ./game --level 1251 "$@"
}
action_1252() {
  exec ./game --level 1252 "$@"
}
action_1253() {
  exec ./game --level 1253 "$@"
}
action_1254() {
  exec ./game --level 1254 "$@"
}
action_1255() {
  exec ./game --level 1255 "$@"
}
action_1256() {
  exec ./game --level 1256 "$@"
}
action_1257() {
  exec ./game --level 1257 "$@"
}
action_1258() {
  exec ./game --level 1258 "$@"
}
action_1259() {
  exec ./game --level 1259 "$@"
}
action_1260() {
  exec ./game --level 1260 "$@"
}
action_1261() {
  exec ./game --level 1261 "$@"
}
action_1262() {
  exec ./game --level 1262 "$@"
}
action_1263() {
  exec ./game --level 1263 "$@"
}
action_1264() {
  exec ./game --level 1264 "$@"
}
action_1265() {
  exec ./game --level 1265 "$@"
}
action_1266() {
  exec ./game --level 1266 "$@"
}
action_1267() {
  exec ./game --level 1267 "$@"
}
action_1268() {
  exec ./game --level 1268 "$@"
}
action_1269() {
  exec ./game --level 1269 "$@"
}
action_1270() {
  exec ./game --level 1270 "$@"
}
action_1271() {
  exec ./game --level 1271 "$@"
}
action_1272() {
  exec ./game --level 1272 "$@"
}
action_1273() {
  exec ./game --level 1273 "$@"
}
action_1274() {
  exec ./game --level 1274 "$@"
}
action_1275() {
  exec ./game --level 1275 "$@"
}
action_1276() {
  exec ./game --level 1276 "$@"
}
action_1277() {
  exec ./game --level 1277 "$@"
}
action_1278() {
  exec ./game --level 1278 "$@"
}
action_1279() {
  exec ./game --level 1279 "$@"
}
action_1280() {
  exec ./game --level 1280 "$@"
}
action_1281() {
  exec ./game --level 1281 "$@"
}
action_1282() {
  exec ./game --level 1282 "$@"
}
action_1283() {
  exec ./game --level 1283 "$@"
}
action_1284() {
  exec ./game --level 1284 "$@"
}
action_1285() {
  exec ./game --level 1285 "$@"
}
action_1286() {
  exec ./game --level 1286 "$@"
}
action_1287() {
  exec ./game --level 1287 "$@"
}
action_1288() {
  exec ./game --level 1288 "$@"
}
action_1289() {
  exec ./game --level 1289 "$@"
}
action_1290() {
  exec ./game --level 1290 "$@"
}
action_1291() {
  exec ./game --level 1291 "$@"
}
action_1292() {
  exec ./game --level 1292 "$@"
}
action_1293() {
  exec ./game --level 1293 "$@"
}
action_1294() {
  exec ./game --level 1294 "$@"
}
action_1295() {
  exec ./game --level 1295 "$@"
}
action_1296() {
  exec ./game --level 1296 "$@"
}
action_1297() {
  exec ./game --level 1297 "$@"
}
action_1298() {
  exec ./game --level 1298 "$@"
}
action_1299() {
  exec ./game --level 1299 "$@"
}
action_1300() {
  exec ./game --level 1300 "$@"
}
action_1301() {
  exec ./game --level 1301 "$@"
}
action_1302() {
  exec ./game --level 1302 "$@"
}
action_1303() {
  exec ./game --level 1303 "$@"
}
action_1304() {
  exec ./game --level 1304 "$@"
}
action_1305() {
  exec ./game --level 1305 "$@"
}
action_1306() {
  exec ./game --level 1306 "$@"
}
action_1307() {
  exec ./game --level 1307 "$@"
}
action_1308() {
  exec ./game --level 1308 "$@"
}
action_1309() {
  exec ./game --level 1309 "$@"
}
action_1310() {
  exec ./game --level 1310 "$@"
}
action_1311() {
  exec ./game --level 1311 "$@"
}
action_1312() {
  exec ./game --level 1312 "$@"
}
action_1313() {
  exec ./game --level 1313 "$@"
}
action_1314() {
  exec ./game --level 1314 "$@"
}
action_1315() {
  exec ./game --level 1315 "$@"
}
action_1316() {
  exec ./game --level 1316 "$@"
}
action_1317() {
  exec ./game --level 1317 "$@"
}
action_1318() {
  exec ./game --level 1318 "$@"
}
action_1319() {
  exec ./game --level 1319 "$@"
}
action_1320() {
  exec ./game --level 1320 "$@"
}
action_1321() {
  exec ./game --level 1321 "$@"
}
action_1322() {
  exec ./game --level 1322 "$@"
}
action_1323() {
  exec ./game --level 1323 "$@"
}
action_1324() {
  exec ./game --level 1324 "$@"
}
action_1325() {
  exec ./game --level 1325 "$@"
}
action_1326() {
  exec ./game --level 1326 "$@"
}
action_1327() {
  exec ./game --level 1327 "$@"
}
action_1328() {
  exec ./game --level 1328 "$@"
}
action_1329() {
  exec ./game --level 1329 "$@"
}
action_1330() {
  exec ./game --level 1330 "$@"
}
action_1331() {
  exec ./game --level 1331 "$@"
}
action_1332() {
  exec ./game --level 1332 "$@"
}
action_1333() {
  exec ./game --level 1333 "$@"
}
action_1334() {
  exec ./game --level 1334 "$@"
}
action_1335() {
  exec ./game --level 1335 "$@"
}
action_1336() {
  exec ./game --level 1336 "$@"
}
action_1337() {
  exec ./game --level 1337 "$@"
}
action_1338() {
  exec ./game --level 1338 "$@"
}
action_1339() {
  exec ./game --level 1339 "$@"
}
action_1340() {
  exec ./game --level 1340 "$@"
}
action_1341() {
  exec ./game --level 1341 "$@"
}
action_1342() {
  exec ./game --level 1342 "$@"
}
action_1343() {
  exec ./game --level 1343 "$@"
}
action_1344() {
  exec ./game --level 1344 "$@"
}
action_1345() {
  exec ./game --level 1345 "$@"
}
action_1346() {
  exec ./game --level 1346 "$@"
}
action_1347() {
  exec ./game --level 1347 "$@"
}
action_1348() {
  exec ./game --level 1348 "$@"
}
action_1349() {
  exec ./game --level 1349 "$@"
}
action_1350() {
  exec ./game --level 1350 "$@"
}
action_1351() {
  exec ./game --level 1351 "$@"
}
action_1352() {
  exec ./game --level 1352 "$@"
}
action_1353() {
  exec ./game --level 1353 "$@"
}
action_1354() {
  exec ./game --level 1354 "$@"
}
action_1355() {
  exec ./game --level 1355 "$@"
}
action_1356() {
  exec ./game --level 1356 "$@"
}
action_1357() {
  exec ./game --level 1357 "$@"
}
action_1358() {
  exec ./game --level 1358 "$@"
}
action_1359() {
  exec ./game --level 1359 "$@"
}
action_1360() {
  exec ./game --level 1360 "$@"
}
action_1361() {
  exec ./game --level 1361 "$@"
}
action_1362() {
  exec ./game --level 1362 "$@"
}
action_1363() {
  exec ./game --level 1363 "$@"
}
action_1364() {
  exec ./game --level 1364 "$@"
}
action_1365() {
  exec ./game --level 1365 "$@"
}
action_1366() {
  exec ./game --level 1366 "$@"
}
action_1367() {
  exec ./game --level 1367 "$@"
}
action_1368() {
  exec ./game --level 1368 "$@"
}
action_1369() {
  exec ./game --level 1369 "$@"
}
action_1370() {
  exec ./game --level 1370 "$@"
}
action_1371() {
  exec ./game --level 1371 "$@"
}
action_1372() {
  exec ./game --level 1372 "$@"
}
action_1373() {
  exec ./game --level 1373 "$@"
}
action_1374() {
  exec ./game --level 1374 "$@"
}
action_1375() {
  exec ./game --level 1375 "$@"
}
action_1376() {
  exec ./game --level 1376 "$@"
}
action_1377() {
  exec ./game --level 1377 "$@"
}
action_1378() {
  exec ./game --level 1378 "$@"
}
action_1379() {
  exec ./game --level 1379 "$@"
}
action_1380() {
  exec ./game --level 1380 "$@"
}
action_1381() {
  exec ./game --level 1381 "$@"
}
action_1382() {
  exec ./game --level 1382 "$@"
}
action_1383() {
  exec ./game --level 1383 "$@"
}
action_1384() {
  exec ./game --level 1384 "$@"
}
action_1385() {
  exec ./game --level 1385 "$@"
}
action_1386() {
  exec ./game --level 1386 "$@"
}
action_1387() {
  exec ./game --level 1387 "$@"
}
action_1388() {
  exec ./game --level 1388 "$@"
}
action_1389() {
  exec ./game --level 1389 "$@"
}
action_1390() {
  exec ./game --level 1390 "$@"
}
action_1391() {
  exec ./game --level 1391 "$@"
}
action_1392() {
  exec ./game --level 1392 "$@"
}
action_1393() {
  exec ./game --level 1393 "$@"
}
action_1394() {
  exec ./game --level 1394 "$@"
}
action_1395() {
  exec ./game --level 1395 "$@"
}
action_1396() {
  exec ./game --level 1396 "$@"
}
action_1397() {
  exec ./game --level 1397 "$@"
}
action_1398() {
  exec ./game --level 1398 "$@"
}
action_1399() {
  exec ./game --level 1399 "$@"
}
action_1400() {
  exec ./game --level 1400 "$@"
}
action_1401() {
  exec ./game --level 1401 "$@"
}
action_1402() {
  exec ./game --level 1402 "$@"
}
action_1403() {
  exec ./game --level 1403 "$@"
}
action_1404() {
  exec ./game --level 1404 "$@"
}
action_1405() {
  exec ./game --level 1405 "$@"
}
action_1406() {
  exec ./game --level 1406 "$@"
}
action_1407() {
  exec ./game --level 1407 "$@"
}
action_1408() {
  exec ./game --level 1408 "$@"
}
action_1409() {
  exec ./game --level 1409 "$@"
}
action_1410() {
  exec ./game --level 1410 "$@"
}
action_1411() {
  exec ./game --level 1411 "$@"
}
action_1412() {
  exec ./game --level 1412 "$@"
}
action_1413() {
  exec ./game --level 1413 "$@"
}
action_1414() {
  exec ./game --level 1414 "$@"
}
action_1415() {
  exec ./game --level 1415 "$@"
}
action_1416() {
  exec ./game --level 1416 "$@"
}
action_1417() {
  exec ./game --level 1417 "$@"
}
action_1418() {
  exec ./game --level 1418 "$@"
}
action_1419() {
  exec ./game --level 1419 "$@"
}
action_1420() {
  exec ./game --level 1420 "$@"
}
action_1421() {
  exec ./game --level 1421 "$@"
}
action_1422() {
  exec ./game --level 1422 "$@"
}
action_1423() {
  exec ./game --level 1423 "$@"
}
action_1424() {
  exec ./game --level 1424 "$@"
}
action_1425() {
  exec ./game --level 1425 "$@"
}
action_1426() {
  exec ./game --level 1426 "$@"
}
action_1427() {
  exec ./game --level 1427 "$@"
}
action_1428() {
  exec ./game --level 1428 "$@"
}
action_1429() {
  exec ./game --level 1429 "$@"
}
action_1430() {
  exec ./game --level 1430 "$@"
}
action_1431() {
  exec ./game --level 1431 "$@"
}
action_1432() {
  exec ./game --level 1432 "$@"
}
action_1433() {
  exec ./game --level 1433 "$@"
}
action_1434() {
  exec ./game --level 1434 "$@"
}
action_1435() {
  exec ./game --level 1435 "$@"
}
action_1436() {
  exec ./game --level 1436 "$@"
}
action_1437() {
  exec ./game --level 1437 "$@"
}
action_1438() {
  exec ./game --level 1438 "$@"
}
action_1439() {
  exec ./game --level 1439 "$@"
}
action_1440() {
  exec ./game --level 1440 "$@"
}
action_1441() {
  exec ./game --level 1441 "$@"
}
action_1442() {
  exec ./game --level 1442 "$@"
}
action_1443() {
  exec ./game --level 1443 "$@"
}
action_1444() {
  exec ./game --level 1444 "$@"
}
action_1445() {
  exec ./game --level 1445 "$@"
}
action_1446() {
  exec ./game --level 1446 "$@"
}
action_1447() {
  exec ./game --level 1447 "$@"
}
action_1448() {
  exec ./game --level 1448 "$@"
}
action_1449() {
  exec ./game --level 1449 "$@"
}
action_1450() {
  exec ./game --level 1450 "$@"
}
action_1451() {
  exec ./game --level 1451 "$@"
}
action_1452() {
  exec ./game --level 1452 "$@"
}
action_1453() {
  exec ./game --level 1453 "$@"
}
action_1454() {
  exec ./game --level 1454 "$@"
}
action_1455() {
  exec ./game --level 1455 "$@"
}
action_1456() {
  exec ./game --level 1456 "$@"
}
action_1457() {
  exec ./game --level 1457 "$@"
}
action_1458() {
  exec ./game --level 1458 "$@"
}
action_1459() {
  exec ./game --level 1459 "$@"
}
action_1460() {
  exec ./game --level 1460 "$@"
}
action_1461() {
  exec ./game --level 1461 "$@"
}
action_1462() {
  exec ./game --level 1462 "$@"
}
action_1463() {
  exec ./game --level 1463 "$@"
}
action_1464() {
  exec ./game --level 1464 "$@"
}
action_1465() {
  exec ./game --level 1465 "$@"
}
action_1466() {
  exec ./game --level 1466 "$@"
}
action_1467() {
  exec ./game --level 1467 "$@"
}
action_1468() {
  exec ./game --level 1468 "$@"
}
action_1469() {
  exec ./game --level 1469 "$@"
}
action_1470() {
  exec ./game --level 1470 "$@"
}
action_1471() {
  exec ./game --level 1471 "$@"
}
action_1472() {
  exec ./game --level 1472 "$@"
}
action_1473() {
  exec ./game --level 1473 "$@"
}
action_1474() {
  exec ./game --level 1474 "$@"
}
action_1475() {
  exec ./game --level 1475 "$@"
}
action_1476() {
  exec ./game --level 1476 "$@"
}
action_1477() {
  exec ./game --level 1477 "$@"
}
action_1478() {
  exec ./game --level 1478 "$@"
}
action_1479() {
  exec ./game --level 1479 "$@"
}
action_1480() {
  exec ./game --level 1480 "$@"
}
action_1481() {
  exec ./game --level 1481 "$@"
}
action_1482() {
  exec ./game --level 1482 "$@"
}
action_1483() {
  exec ./game --level 1483 "$@"
}
action_1484() {
  exec ./game --level 1484 "$@"
}
action_1485() {
  exec ./game --level 1485 "$@"
}
action_1486() {
  exec ./game --level 1486 "$@"
}
action_1487() {
  exec ./game --level 1487 "$@"
}
action_1488() {
  exec ./game --level 1488 "$@"
}
action_1489() {
  exec ./game --level 1489 "$@"
}
action_1490() {
  exec ./game --level 1490 "$@"
}
action_1491() {
  exec ./game --level 1491 "$@"
}
action_1492() {
  exec ./game --level 1492 "$@"
}
action_1493() {
  exec ./game --level 1493 "$@"
}
action_1494() {
  exec ./game --level 1494 "$@"
}
action_1495() {
  exec ./game --level 1495 "$@"
}
action_1496() {
  exec ./game --level 1496 "$@"
}
action_1497() {
  exec ./game --level 1497 "$@"
}
action_1498() {
  exec ./game --level 1498 "$@"
}
action_1499() {
  exec ./game --level 1499 "$@"
}
action_1500() {
  exec ./game --level 1500 "$@"
}
action_1501() {
  exec ./game --level 1501 "$@"
}
action_1502() {
  exec ./game --level 1502 "$@"
}
action_1503() {
  exec ./game --level 1503 "$@"
}
action_1504() {
  exec ./game --level 1504 "$@"
}
action_1505() {
  exec ./game --level 1505 "$@"
}
action_1506() {
  exec ./game --level 1506 "$@"
}
action_1507() {
  exec ./game --level 1507 "$@"
}
action_1508() {
  exec ./game --level 1508 "$@"
}
action_1509() {
  exec ./game --level 1509 "$@"
}
action_1510() {
  exec ./game --level 1510 "$@"
}
action_1511() {
  exec ./game --level 1511 "$@"
}
action_1512() {
  exec ./game --level 1512 "$@"
}
action_1513() {
  exec ./game --level 1513 "$@"
}
action_1514() {
  exec ./game --level 1514 "$@"
}
action_1515() {
  exec ./game --level 1515 "$@"
}
action_1516() {
  exec ./game --level 1516 "$@"
}
action_1517() {
  exec ./game --level 1517 "$@"
}
action_1518() {
  exec ./game --level 1518 "$@"
}
action_1519() {
  exec ./game --level 1519 "$@"
}
action_1520() {
  exec ./game --level 1520 "$@"
}
action_1521() {
  exec ./game --level 1521 "$@"
}
action_1522() {
  exec ./game --level 1522 "$@"
}
action_1523() {
  exec ./game --level 1523 "$@"
}
action_1524() {
  exec ./game --level 1524 "$@"
}
action_1525() {
  exec ./game --level 1525 "$@"
}
action_1526() {
  exec ./game --level 1526 "$@"
}
action_1527() {
  exec ./game --level 1527 "$@"
}
action_1528() {
  exec ./game --level 1528 "$@"
}
action_1529() {
  exec ./game --level 1529 "$@"
}
action_1530() {
  exec ./game --level 1530 "$@"
}
action_1531() {
  exec ./game --level 1531 "$@"
}
action_1532() {
  exec ./game --level 1532 "$@"
}
action_1533() {
  exec ./game --level 1533 "$@"
}
action_1534() {
  exec ./game --level 1534 "$@"
}
action_1535() {
  exec ./game --level 1535 "$@"
}
action_1536() {
  exec ./game --level 1536 "$@"
}
action_1537() {
  exec ./game --level 1537 "$@"
}
action_1538() {
  exec ./game --level 1538 "$@"
}
action_1539() {
  exec ./game --level 1539 "$@"
}
action_1540() {
  exec ./game --level 1540 "$@"
}
action_1541() {
  exec ./game --level 1541 "$@"
}
action_1542() {
  exec ./game --level 1542 "$@"
}
action_1543() {
  exec ./game --level 1543 "$@"
}
action_1544() {
  exec ./game --level 1544 "$@"
}
action_1545() {
  exec ./game --level 1545 "$@"
}
action_1546() {
  exec ./game --level 1546 "$@"
}
action_1547() {
  exec ./game --level 1547 "$@"
}
action_1548() {
  exec ./game --level 1548 "$@"
}
action_1549() {
  exec ./game --level 1549 "$@"
}
action_1550() {
  exec ./game --level 1550 "$@"
}
action_1551() {
  exec ./game --level 1551 "$@"
}
action_1552() {
  exec ./game --level 1552 "$@"
}
action_1553() {
  exec ./game --level 1553 "$@"
}
action_1554() {
  exec ./game --level 1554 "$@"
}
action_1555() {
  exec ./game --level 1555 "$@"
}
action_1556() {
  exec ./game --level 1556 "$@"
}
action_1557() {
  exec ./game --level 1557 "$@"
}
action_1558() {
  exec ./game --level 1558 "$@"
}
action_1559() {
  exec ./game --level 1559 "$@"
}
action_1560() {
  exec ./game --level 1560 "$@"
}
action_1561() {
  exec ./game --level 1561 "$@"
}
action_1562() {
  exec ./game --level 1562 "$@"
}
action_1563() {
  exec ./game --level 1563 "$@"
}
action_1564() {
  exec ./game --level 1564 "$@"
}
action_1565() {
  exec ./game --level 1565 "$@"
}
action_1566() {
  exec ./game --level 1566 "$@"
}
action_1567() {
  exec ./game --level 1567 "$@"
}
action_1568() {
  exec ./game --level 1568 "$@"
}
action_1569() {
  exec ./game --level 1569 "$@"
}
action_1570() {
  exec ./game --level 1570 "$@"
}
action_1571() {
  exec ./game --level 1571 "$@"
}
action_1572() {
  exec ./game --level 1572 "$@"
}
action_1573() {
  exec ./game --level 1573 "$@"
}
action_1574() {
  exec ./game --level 1574 "$@"
}
action_1575() {
  exec ./game --level 1575 "$@"
}
action_1576() {
  exec ./game --level 1576 "$@"
}
action_1577() {
  exec ./game --level 1577 "$@"
}
action_1578() {
  exec ./game --level 1578 "$@"
}
action_1579() {
  exec ./game --level 1579 "$@"
}
action_1580() {
  exec ./game --level 1580 "$@"
}
action_1581() {
  exec ./game --level 1581 "$@"
}
action_1582() {
  exec ./game --level 1582 "$@"
}
action_1583() {
  exec ./game --level 1583 "$@"
}
action_1584() {
  exec ./game --level 1584 "$@"
}
action_1585() {
  exec ./game --level 1585 "$@"
}
action_1586() {
  exec ./game --level 1586 "$@"
}
action_1587() {
  exec ./game --level 1587 "$@"
}
action_1588() {
  exec ./game --level 1588 "$@"
}
action_1589() {
  exec ./game --level 1589 "$@"
}
action_1590() {
  exec ./game --level 1590 "$@"
}
action_1591() {
  exec ./game --level 1591 "$@"
}
action_1592() {
  exec ./game --level 1592 "$@"
}
action_1593() {
  exec ./game --level 1593 "$@"
}
action_1594() {
  exec ./game --level 1594 "$@"
}
action_1595() {
  exec ./game --level 1595 "$@"
}
action_1596() {
  exec ./game --level 1596 "$@"
}
action_1597() {
  exec ./game --level 1597 "$@"
}
action_1598() {
  exec ./game --level 1598 "$@"
}
action_1599() {
  exec ./game --level 1599 "$@"
}
action_1600() {
  exec ./game --level 1600 "$@"
}
action_1601() {
  exec ./game --level 1601 "$@"
}
action_1602() {
  exec ./game --level 1602 "$@"
}
action_1603() {
  exec ./game --level 1603 "$@"
}
action_1604() {
  exec ./game --level 1604 "$@"
}
action_1605() {
  exec ./game --level 1605 "$@"
}
action_1606() {
  exec ./game --level 1606 "$@"
}
action_1607() {
  exec ./game --level 1607 "$@"
}
action_1608() {
  exec ./game --level 1608 "$@"
}
action_1609() {
  exec ./game --level 1609 "$@"
}
action_1610() {
  exec ./game --level 1610 "$@"
}
action_1611() {
  exec ./game --level 1611 "$@"
}
action_1612() {
  exec ./game --level 1612 "$@"
}
action_1613() {
  exec ./game --level 1613 "$@"
}
action_1614() {
  exec ./game --level 1614 "$@"
}
action_1615() {
  exec ./game --level 1615 "$@"
}
action_1616() {
  exec ./game --level 1616 "$@"
}
action_1617() {
  exec ./game --level 1617 "$@"
}
action_1618() {
  exec ./game --level 1618 "$@"
}
action_1619() {
  exec ./game --level 1619 "$@"
}
action_1620() {
  exec ./game --level 1620 "$@"
}
action_1621() {
  exec ./game --level 1621 "$@"
}
action_1622() {
  exec ./game --level 1622 "$@"
}
action_1623() {
  exec ./game --level 1623 "$@"
}
action_1624() {
  exec ./game --level 1624 "$@"
}
action_1625() {
  exec ./game --level 1625 "$@"
}
action_1626() {
  exec ./game --level 1626 "$@"
}
action_1627() {
  exec ./game --level 1627 "$@"
}
action_1628() {
  exec ./game --level 1628 "$@"
}
action_1629() {
  exec ./game --level 1629 "$@"
}
action_1630() {
  exec ./game --level 1630 "$@"
}
action_1631() {
  exec ./game --level 1631 "$@"
}
action_1632() {
  exec ./game --level 1632 "$@"
}
action_1633() {
  exec ./game --level 1633 "$@"
}
action_1634() {
  exec ./game --level 1634 "$@"
}
action_1635() {
  exec ./game --level 1635 "$@"
}
action_1636() {
  exec ./game --level 1636 "$@"
}
action_1637() {
  exec ./game --level 1637 "$@"
}
action_1638() {
  exec ./game --level 1638 "$@"
}
action_1639() {
  exec ./game --level 1639 "$@"
}
action_1640() {
  exec ./game --level 1640 "$@"
}
action_1641() {
  exec ./game --level 1641 "$@"
}
action_1642() {
  exec ./game --level 1642 "$@"
}
action_1643() {
  exec ./game --level 1643 "$@"
}
action_1644() {
  exec ./game --level 1644 "$@"
}
action_1645() {
  exec ./game --level 1645 "$@"
}
action_1646() {
  exec ./game --level 1646 "$@"
}
action_1647() {
  exec ./game --level 1647 "$@"
}
action_1648() {
  exec ./game --level 1648 "$@"
}
action_1649() {
  exec ./game --level 1649 "$@"
}
action_1650() {
  exec ./game --level 1650 "$@"
}
action_1651() {
  exec ./game --level 1651 "$@"
}
action_1652() {
  exec ./game --level 1652 "$@"
}
action_1653() {
  exec ./game --level 1653 "$@"
}
action_1654() {
  exec ./game --level 1654 "$@"
}
action_1655() {
  exec ./game --level 1655 "$@"
}
action_1656() {
  exec ./game --level 1656 "$@"
}
action_1657() {
  exec ./game --level 1657 "$@"
}
action_1658() {
  exec ./game --level 1658 "$@"
}
action_1659() {
  exec ./game --level 1659 "$@"
}
action_1660() {
  exec ./game --level 1660 "$@"
}
action_1661() {
  exec ./game --level 1661 "$@"
}
action_1662() {
  exec ./game --level 1662 "$@"
}
action_1663() {
  exec ./game --level 1663 "$@"
}
action_1664() {
  exec ./game --level 1664 "$@"
}
action_1665() {
  exec ./game --level 1665 "$@"
}
action_1666() {
  exec ./game --level 1666 "$@"
}
action_1667() {
  exec ./game --level 1667 "$@"
}
action_1668() {
  exec ./game --level 1668 "$@"
}
action_1669() {
  exec ./game --level 1669 "$@"
}
action_1670() {
  exec ./game --level 1670 "$@"
}
action_1671() {
  exec ./game --level 1671 "$@"
}
action_1672() {
  exec ./game --level 1672 "$@"
}
action_1673() {
  exec ./game --level 1673 "$@"
}
action_1674() {
  exec ./game --level 1674 "$@"
}
action_1675() {
  exec ./game --level 1675 "$@"
}
action_1676() {
  exec ./game --level 1676 "$@"
}
action_1677() {
  exec ./game --level 1677 "$@"
}
action_1678() {
  exec ./game --level 1678 "$@"
}
action_1679() {
  exec ./game --level 1679 "$@"
}
action_1680() {
  exec ./game --level 1680 "$@"
}
action_1681() {
  exec ./game --level 1681 "$@"
}
action_1682() {
  exec ./game --level 1682 "$@"
}
action_1683() {
  exec ./game --level 1683 "$@"
}
action_1684() {
  exec ./game --level 1684 "$@"
}
action_1685() {
  exec ./game --level 1685 "$@"
}
action_1686() {
  exec ./game --level 1686 "$@"
}
action_1687() {
  exec ./game --level 1687 "$@"
}
action_1688() {
  exec ./game --level 1688 "$@"
}
action_1689() {
  exec ./game --level 1689 "$@"
}
action_1690() {
  exec ./game --level 1690 "$@"
}
action_1691() {
  exec ./game --level 1691 "$@"
}
action_1692() {
  exec ./game --level 1692 "$@"
}
action_1693() {
  exec ./game --level 1693 "$@"
}
action_1694() {
  exec ./game --level 1694 "$@"
}
action_1695() {
  exec ./game --level 1695 "$@"
}
action_1696() {
  exec ./game --level 1696 "$@"
}
action_1697() {
  exec ./game --level 1697 "$@"
}
action_1698() {
  exec ./game --level 1698 "$@"
}
action_1699() {
  exec ./game --level 1699 "$@"
}
action_1700() {
  exec ./game --level 1700 "$@"
}
action_1701() {
  exec ./game --level 1701 "$@"
}
action_1702() {
  exec ./game --level 1702 "$@"
}
action_1703() {
  exec ./game --level 1703 "$@"
}
action_1704() {
  exec ./game --level 1704 "$@"
}
action_1705() {
  exec ./game --level 1705 "$@"
}
action_1706() {
  exec ./game --level 1706 "$@"
}
action_1707() {
  exec ./game --level 1707 "$@"
}
action_1708() {
  exec ./game --level 1708 "$@"
}
action_1709() {
  exec ./game --level 1709 "$@"
}
action_1710() {
  exec ./game --level 1710 "$@"
}
action_1711() {
  exec ./game --level 1711 "$@"
}
action_1712() {
  exec ./game --level 1712 "$@"
}
action_1713() {
  exec ./game --level 1713 "$@"
}
action_1714() {
  exec ./game --level 1714 "$@"
}
action_1715() {
  exec ./game --level 1715 "$@"
}
action_1716() {
  exec ./game --level 1716 "$@"
}
action_1717() {
  exec ./game --level 1717 "$@"
}
action_1718() {
  exec ./game --level 1718 "$@"
}
action_1719() {
  exec ./game --level 1719 "$@"
}
action_1720() {
  exec ./game --level 1720 "$@"
}
action_1721() {
  exec ./game --level 1721 "$@"
}
action_1722() {
  exec ./game --level 1722 "$@"
}
action_1723() {
  exec ./game --level 1723 "$@"
}
action_1724() {
  exec ./game --level 1724 "$@"
}
action_1725() {
  exec ./game --level 1725 "$@"
}
action_1726() {
  exec ./game --level 1726 "$@"
}
action_1727() {
  exec ./game --level 1727 "$@"
}
action_1728() {
  exec ./game --level 1728 "$@"
}
action_1729() {
  exec ./game --level 1729 "$@"
}
action_1730() {
  exec ./game --level 1730 "$@"
}
action_1731() {
  exec ./game --level 1731 "$@"
}
action_1732() {
  exec ./game --level 1732 "$@"
}
action_1733() {
  exec ./game --level 1733 "$@"
}
action_1734() {
  exec ./game --level 1734 "$@"
}
action_1735() {
  exec ./game --level 1735 "$@"
}
action_1736() {
  exec ./game --level 1736 "$@"
}
action_1737() {
  exec ./game --level 1737 "$@"
}
action_1738() {
  exec ./game --level 1738 "$@"
}
action_1739() {
  exec ./game --level 1739 "$@"
}
action_1740() {
  exec ./game --level 1740 "$@"
}
action_1741() {
  exec ./game --level 1741 "$@"
}
action_1742() {
  exec ./game --level 1742 "$@"
}
action_1743() {
  exec ./game --level 1743 "$@"
}
action_1744() {
  exec ./game --level 1744 "$@"
}
action_1745() {
  exec ./game --level 1745 "$@"
}
action_1746() {
  exec ./game --level 1746 "$@"
}
action_1747() {
  exec ./game --level 1747 "$@"
}
action_1748() {
  exec ./game --level 1748 "$@"
}
action_1749() {
  exec ./game --level 1749 "$@"
}
action_1750() {
  exec ./game --level 1750 "$@"
}
action_1751() {
  exec ./game --level 1751 "$@"
}
action_1752() {
  exec ./game --level 1752 "$@"
}
action_1753() {
  exec ./game --level 1753 "$@"
}
action_1754() {
  exec ./game --level 1754 "$@"
}
action_1755() {
  exec ./game --level 1755 "$@"
}
action_1756() {
  exec ./game --level 1756 "$@"
}
action_1757() {
  exec ./game --level 1757 "$@"
}
action_1758() {
  exec ./game --level 1758 "$@"
}
action_1759() {
  exec ./game --level 1759 "$@"
}
action_1760() {
  exec ./game --level 1760 "$@"
}
action_1761() {
  exec ./game --level 1761 "$@"
}
action_1762() {
  exec ./game --level 1762 "$@"
}
action_1763() {
  exec ./game --level 1763 "$@"
}
action_1764() {
  exec ./game --level 1764 "$@"
}
action_1765() {
  exec ./game --level 1765 "$@"
}
action_1766() {
  exec ./game --level 1766 "$@"
}
action_1767() {
  exec ./game --level 1767 "$@"
}
action_1768() {
  exec ./game --level 1768 "$@"
}
action_1769() {
  exec ./game --level 1769 "$@"
}
action_1770() {
  exec ./game --level 1770 "$@"
}
action_1771() {
  exec ./game --level 1771 "$@"
}
action_1772() {
  exec ./game --level 1772 "$@"
}
action_1773() {
  exec ./game --level 1773 "$@"
}
action_1774() {
  exec ./game --level 1774 "$@"
}
action_1775() {
  exec ./game --level 1775 "$@"
}
action_1776() {
  exec ./game --level 1776 "$@"
}
action_1777() {
  exec ./game --level 1777 "$@"
}
action_1778() {
  exec ./game --level 1778 "$@"
}
action_1779() {
  exec ./game --level 1779 "$@"
}
action_1780() {
  exec ./game --level 1780 "$@"
}
action_1781() {
  exec ./game --level 1781 "$@"
}
action_1782() {
  exec ./game --level 1782 "$@"
}
action_1783() {
  exec ./game --level 1783 "$@"
}
action_1784() {
  exec ./game --level 1784 "$@"
}
action_1785() {
  exec ./game --level 1785 "$@"
}
action_1786() {
  exec ./game --level 1786 "$@"
}
action_1787() {
  exec ./game --level 1787 "$@"
}
action_1788() {
  exec ./game --level 1788 "$@"
}
action_1789() {
  exec ./game --level 1789 "$@"
}
action_1790() {
  exec ./game --level 1790 "$@"
}
action_1791() {
  exec ./game --level 1791 "$@"
}
action_1792() {
  exec ./game --level 1792 "$@"
}
action_1793() {
  exec ./game --level 1793 "$@"
}
action_1794() {
  exec ./game --level 1794 "$@"
}
action_1795() {
  exec ./game --level 1795 "$@"
}
action_1796() {
  exec ./game --level 1796 "$@"
}
action_1797() {
  exec ./game --level 1797 "$@"
}
action_1798() {
  exec ./game --level 1798 "$@"
}
action_1799() {
  exec ./game --level 1799 "$@"
}
action_1800() {
  exec ./game --level 1800 "$@"
}
action_1801() {
  exec ./game --level 1801 "$@"
}
action_1802() {
  exec ./game --level 1802 "$@"
}
action_1803() {
  exec ./game --level 1803 "$@"
}
action_1804() {
  exec ./game --level 1804 "$@"
}
action_1805() {
  exec ./game --level 1805 "$@"
}
action_1806() {
  exec ./game --level 1806 "$@"
}
action_1807() {
  exec ./game --level 1807 "$@"
}
action_1808() {
  exec ./game --level 1808 "$@"
}
action_1809() {
  exec ./game --level 1809 "$@"
}
action_1810() {
  exec ./game --level 1810 "$@"
}
action_1811() {
  exec ./game --level 1811 "$@"
}
action_1812() {
  exec ./game --level 1812 "$@"
}
action_1813() {
  exec ./game --level 1813 "$@"
}
action_1814() {
  exec ./game --level 1814 "$@"
}
action_1815() {
  exec ./game --level 1815 "$@"
}
action_1816() {
  exec ./game --level 1816 "$@"
}
action_1817() {
  exec ./game --level 1817 "$@"
}
action_1818() {
  exec ./game --level 1818 "$@"
}
action_1819() {
  exec ./game --level 1819 "$@"
}
action_1820() {
  exec ./game --level 1820 "$@"
}
action_1821() {
  exec ./game --level 1821 "$@"
}
action_1822() {
  exec ./game --level 1822 "$@"
}
action_1823() {
  exec ./game --level 1823 "$@"
}
action_1824() {
  exec ./game --level 1824 "$@"
}
action_1825() {
  exec ./game --level 1825 "$@"
}
action_1826() {
  exec ./game --level 1826 "$@"
}
action_1827() {
  exec ./game --level 1827 "$@"
}
action_1828() {
  exec ./game --level 1828 "$@"
}
action_1829() {
  exec ./game --level 1829 "$@"
}
action_1830() {
  exec ./game --level 1830 "$@"
}
action_1831() {
  exec ./game --level 1831 "$@"
}
action_1832() {
  exec ./game --level 1832 "$@"
}
action_1833() {
  exec ./game --level 1833 "$@"
}
action_1834() {
  exec ./game --level 1834 "$@"
}
action_1835() {
  exec ./game --level 1835 "$@"
}
action_1836() {
  exec ./game --level 1836 "$@"
}
action_1837() {
  exec ./game --level 1837 "$@"
}
action_1838() {
  exec ./game --level 1838 "$@"
}
action_1839() {
  exec ./game --level 1839 "$@"
}
action_1840() {
  exec ./game --level 1840 "$@"
}
action_1841() {
  exec ./game --level 1841 "$@"
}
action_1842() {
  exec ./game --level 1842 "$@"
}
action_1843() {
  exec ./game --level 1843 "$@"
}
action_1844() {
  exec ./game --level 1844 "$@"
}
action_1845() {
  exec ./game --level 1845 "$@"
}
action_1846() {
  exec ./game --level 1846 "$@"
}
action_1847() {
  exec ./game --level 1847 "$@"
}
action_1848() {
  exec ./game --level 1848 "$@"
}
action_1849() {
  exec ./game --level 1849 "$@"
}
action_1850() {
  exec ./game --level 1850 "$@"
}
action_1851() {
  exec ./game --level 1851 "$@"
}
action_1852() {
  exec ./game --level 1852 "$@"
}
action_1853() {
  exec ./game --level 1853 "$@"
}
action_1854() {
  exec ./game --level 1854 "$@"
}
action_1855() {
  exec ./game --level 1855 "$@"
}
action_1856() {
  exec ./game --level 1856 "$@"
}
action_1857() {
  exec ./game --level 1857 "$@"
}
action_1858() {
  exec ./game --level 1858 "$@"
}
action_1859() {
  exec ./game --level 1859 "$@"
}
action_1860() {
  exec ./game --level 1860 "$@"
}
action_1861() {
  exec ./game --level 1861 "$@"
}
action_1862() {
  exec ./game --level 1862 "$@"
}
action_1863() {
  exec ./game --level 1863 "$@"
}
action_1864() {
  exec ./game --level 1864 "$@"
}
action_1865() {
  exec ./game --level 1865 "$@"
}
action_1866() {
  exec ./game --level 1866 "$@"
}
action_1867() {
  exec ./game --level 1867 "$@"
}
action_1868() {
  exec ./game --level 1868 "$@"
}
action_1869() {
  exec ./game --level 1869 "$@"
}
action_1870() {
  exec ./game --level 1870 "$@"
}
action_1871() {
  exec ./game --level 1871 "$@"
}
action_1872() {
  exec ./game --level 1872 "$@"
}
action_1873() {
  exec ./game --level 1873 "$@"
}
action_1874() {
  exec ./game --level 1874 "$@"
}
action_1875() {
  exec ./game --level 1875 "$@"
}
action_1876() {
  exec ./game --level 1876 "$@"
}
action_1877() {
  exec ./game --level 1877 "$@"
}
action_1878() {
  exec ./game --level 1878 "$@"
}
action_1879() {
  exec ./game --level 1879 "$@"
}
action_1880() {
  exec ./game --level 1880 "$@"
}
action_1881() {
  exec ./game --level 1881 "$@"
}
action_1882() {
  exec ./game --level 1882 "$@"
}
action_1883() {
  exec ./game --level 1883 "$@"
}
action_1884() {
  exec ./game --level 1884 "$@"
}
action_1885() {
  exec ./game --level 1885 "$@"
}
action_1886() {
  exec ./game --level 1886 "$@"
}
action_1887() {
  exec ./game --level 1887 "$@"
}
action_1888() {
  exec ./game --level 1888 "$@"
}
action_1889() {
  exec ./game --level 1889 "$@"
}
action_1890() {
  exec ./game --level 1890 "$@"
}
action_1891() {
  exec ./game --level 1891 "$@"
}
action_1892() {
  exec ./game --level 1892 "$@"
}
action_1893() {
  exec ./game --level 1893 "$@"
}
action_1894() {
  exec ./game --level 1894 "$@"
}
action_1895() {
  exec ./game --level 1895 "$@"
}
action_1896() {
  exec ./game --level 1896 "$@"
}
action_1897() {
  exec ./game --level 1897 "$@"
}
action_1898() {
  exec ./game --level 1898 "$@"
}
action_1899() {
  exec ./game --level 1899 "$@"
}
action_1900() {
  exec ./game --level 1900 "$@"
}
action_1901() {
  exec ./game --level 1901 "$@"
}
action_1902() {
  exec ./game --level 1902 "$@"
}
action_1903() {
  exec ./game --level 1903 "$@"
}
action_1904() {
  exec ./game --level 1904 "$@"
}
action_1905() {
  exec ./game --level 1905 "$@"
}
action_1906() {
  exec ./game --level 1906 "$@"
}
action_1907() {
  exec ./game --level 1907 "$@"
}
action_1908() {
  exec ./game --level 1908 "$@"
}
action_1909() {
  exec ./game --level 1909 "$@"
}
action_1910() {
  exec ./game --level 1910 "$@"
}
action_1911() {
  exec ./game --level 1911 "$@"
}
action_1912() {
  exec ./game --level 1912 "$@"
}
action_1913() {
  exec ./game --level 1913 "$@"
}
action_1914() {
  exec ./game --level 1914 "$@"
}
action_1915() {
  exec ./game --level 1915 "$@"
}
action_1916() {
  exec ./game --level 1916 "$@"
}
action_1917() {
  exec ./game --level 1917 "$@"
}
action_1918() {
  exec ./game --level 1918 "$@"
}
action_1919() {
  exec ./game --level 1919 "$@"
}
action_1920() {
  exec ./game --level 1920 "$@"
}
action_1921() {
  exec ./game --level 1921 "$@"
}
action_1922() {
  exec ./game --level 1922 "$@"
}
action_1923() {
  exec ./game --level 1923 "$@"
}
action_1924() {
  exec ./game --level 1924 "$@"
}
action_1925() {
  exec ./game --level 1925 "$@"
}
action_1926() {
  exec ./game --level 1926 "$@"
}
action_1927() {
  exec ./game --level 1927 "$@"
}
action_1928() {
  exec ./game --level 1928 "$@"
}
action_1929() {
  exec ./game --level 1929 "$@"
}
action_1930() {
  exec ./game --level 1930 "$@"
}
action_1931() {
  exec ./game --level 1931 "$@"
}
action_1932() {
  exec ./game --level 1932 "$@"
}
action_1933() {
  exec ./game --level 1933 "$@"
}
action_1934() {
  exec ./game --level 1934 "$@"
}
action_1935() {
  exec ./game --level 1935 "$@"
}
action_1936() {
  exec ./game --level 1936 "$@"
}
action_1937() {
  exec ./game --level 1937 "$@"
}
action_1938() {
  exec ./game --level 1938 "$@"
}
action_1939() {
  exec ./game --level 1939 "$@"
}
action_1940() {
  exec ./game --level 1940 "$@"
}
action_1941() {
  exec ./game --level 1941 "$@"
}
action_1942() {
  exec ./game --level 1942 "$@"
}
action_1943() {
  exec ./game --level 1943 "$@"
}
action_1944() {
  exec ./game --level 1944 "$@"
}
action_1945() {
  exec ./game --level 1945 "$@"
}
action_1946() {
  exec ./game --level 1946 "$@"
}
action_1947() {
  exec ./game --level 1947 "$@"
}
action_1948() {
  exec ./game --level 1948 "$@"
}
action_1949() {
  exec ./game --level 1949 "$@"
}
action_1950() {
  exec ./game --level 1950 "$@"
}
action_1951() {
  exec ./game --level 1951 "$@"
}
action_1952() {
  exec ./game --level 1952 "$@"
}
action_1953() {
  exec ./game --level 1953 "$@"
}
action_1954() {
  exec ./game --level 1954 "$@"
}
action_1955() {
  exec ./game --level 1955 "$@"
}
action_1956() {
  exec ./game --level 1956 "$@"
}
action_1957() {
  exec ./game --level 1957 "$@"
}
action_1958() {
  exec ./game --level 1958 "$@"
}
action_1959() {
  exec ./game --level 1959 "$@"
}
action_1960() {
  exec ./game --level 1960 "$@"
}
action_1961() {
  exec ./game --level 1961 "$@"
}
action_1962() {
  exec ./game --level 1962 "$@"
}
action_1963() {
  exec ./game --level 1963 "$@"
}
action_1964() {
  exec ./game --level 1964 "$@"
}
action_1965() {
  exec ./game --level 1965 "$@"
}
action_1966() {
  exec ./game --level 1966 "$@"
}
action_1967() {
  exec ./game --level 1967 "$@"
}
action_1968() {
  exec ./game --level 1968 "$@"
}
action_1969() {
  exec ./game --level 1969 "$@"
}
action_1970() {
  exec ./game --level 1970 "$@"
}
action_1971() {
  exec ./game --level 1971 "$@"
}
action_1972() {
  exec ./game --level 1972 "$@"
}
action_1973() {
  exec ./game --level 1973 "$@"
}
action_1974() {
  exec ./game --level 1974 "$@"
}
action_1975() {
  exec ./game --level 1975 "$@"
}
action_1976() {
  exec ./game --level 1976 "$@"
}
action_1977() {
  exec ./game --level 1977 "$@"
}
action_1978() {
  exec ./game --level 1978 "$@"
}
action_1979() {
  exec ./game --level 1979 "$@"
}
action_1980() {
  exec ./game --level 1980 "$@"
}
action_1981() {
  exec ./game --level 1981 "$@"
}
action_1982() {
  exec ./game --level 1982 "$@"
}
action_1983() {
  exec ./game --level 1983 "$@"
}
action_1984() {
  exec ./game --level 1984 "$@"
}
action_1985() {
  exec ./game --level 1985 "$@"
}
action_1986() {
  exec ./game --level 1986 "$@"
}
action_1987() {
  exec ./game --level 1987 "$@"
}
action_1988() {
  exec ./game --level 1988 "$@"
}
action_1989() {
  exec ./game --level 1989 "$@"
}
action_1990() {
  exec ./game --level 1990 "$@"
}
action_1991() {
  exec ./game --level 1991 "$@"
}
action_1992() {
  exec ./game --level 1992 "$@"
}
action_1993() {
  exec ./game --level 1993 "$@"
}
action_1994() {
  exec ./game --level 1994 "$@"
}
action_1995() {
  exec ./game --level 1995 "$@"
}
action_1996() {
  exec ./game --level 1996 "$@"
}
action_1997() {
  exec ./game --level 1997 "$@"
}
action_1998() {
  exec ./game --level 1998 "$@"
}
action_1999() {
  exec ./game --level 1999 "$@"
}
action_2000() {
  exec ./game --level 2000 "$@"
}
action_2001() {
  exec ./game --level 2001 "$@"
}
action_2002() {
  exec ./game --level 2002 "$@"
}
action_2003() {
  exec ./game --level 2003 "$@"
}
action_2004() {
  exec ./game --level 2004 "$@"
}
action_2005() {
  exec ./game --level 2005 "$@"
}
action_2006() {
  exec ./game --level 2006 "$@"
}
action_2007() {
  exec ./game --level 2007 "$@"
}
action_2008() {
  exec ./game --level 2008 "$@"
}
action_2009() {
  exec ./game --level 2009 "$@"
}
action_2010() {
  exec ./game --level 2010 "$@"
}
action_2011() {
  exec ./game --level 2011 "$@"
}
action_2012() {
  exec ./game --level 2012 "$@"
}
action_2013() {
  exec ./game --level 2013 "$@"
}
action_2014() {
  exec ./game --level 2014 "$@"
}
action_2015() {
  exec ./game --level 2015 "$@"
}
action_2016() {
  exec ./game --level 2016 "$@"
}
action_2017() {
  exec ./game --level 2017 "$@"
}
action_2018() {
  exec ./game --level 2018 "$@"
}
action_2019() {
  exec ./game --level 2019 "$@"
}
action_2020() {
  exec ./game --level 2020 "$@"
}
action_2021() {
  exec ./game --level 2021 "$@"
}
action_2022() {
  exec ./game --level 2022 "$@"
}
action_2023() {
  exec ./game --level 2023 "$@"
}
action_2024() {
  exec ./game --level 2024 "$@"
}
action_2025() {
  exec ./game --level 2025 "$@"
}
action_2026() {
  exec ./game --level 2026 "$@"
}
action_2027() {
  exec ./game --level 2027 "$@"
}
action_2028() {
  exec ./game --level 2028 "$@"
}
action_2029() {
  exec ./game --level 2029 "$@"
}
action_2030() {
  exec ./game --level 2030 "$@"
}
action_2031() {
  exec ./game --level 2031 "$@"
}
action_2032() {
  exec ./game --level 2032 "$@"
}
action_2033() {
  exec ./game --level 2033 "$@"
}
action_2034() {
  exec ./game --level 2034 "$@"
}
action_2035() {
  exec ./game --level 2035 "$@"
}
action_2036() {
  exec ./game --level 2036 "$@"
}
action_2037() {
  exec ./game --level 2037 "$@"
}
action_2038() {
  exec ./game --level 2038 "$@"
}
action_2039() {
  exec ./game --level 2039 "$@"
}
action_2040() {
  exec ./game --level 2040 "$@"
}
action_2041() {
  exec ./game --level 2041 "$@"
}
action_2042() {
  exec ./game --level 2042 "$@"
}
action_2043() {
  exec ./game --level 2043 "$@"
}
action_2044() {
  exec ./game --level 2044 "$@"
}
action_2045() {
  exec ./game --level 2045 "$@"
}
action_2046() {
  exec ./game --level 2046 "$@"
}
action_2047() {
  exec ./game --level 2047 "$@"
}
action_2048() {
  exec ./game --level 2048 "$@"
}
action_2049() {
  exec ./game --level 2049 "$@"
}
action_2050() {
  exec ./game --level 2050 "$@"
}
action_2051() {
  exec ./game --level 2051 "$@"
}
action_2052() {
  exec ./game --level 2052 "$@"
}
action_2053() {
  exec ./game --level 2053 "$@"
}
action_2054() {
  exec ./game --level 2054 "$@"
}
action_2055() {
  exec ./game --level 2055 "$@"
}
action_2056() {
  exec ./game --level 2056 "$@"
}
action_2057() {
  exec ./game --level 2057 "$@"
}
action_2058() {
  exec ./game --level 2058 "$@"
}
action_2059() {
  exec ./game --level 2059 "$@"
}
action_2060() {
  exec ./game --level 2060 "$@"
}
action_2061() {
  exec ./game --level 2061 "$@"
}
action_2062() {
  exec ./game --level 2062 "$@"
}
action_2063() {
  exec ./game --level 2063 "$@"
}
action_2064() {
  exec ./game --level 2064 "$@"
}
action_2065() {
  exec ./game --level 2065 "$@"
}
action_2066() {
  exec ./game --level 2066 "$@"
}
action_2067() {
  exec ./game --level 2067 "$@"
}
action_2068() {
  exec ./game --level 2068 "$@"
}
action_2069() {
  exec ./game --level 2069 "$@"
}
action_2070() {
  exec ./game --level 2070 "$@"
}
action_2071() {
  exec ./game --level 2071 "$@"
}
action_2072() {
  exec ./game --level 2072 "$@"
}
action_2073() {
  exec ./game --level 2073 "$@"
}
action_2074() {
  exec ./game --level 2074 "$@"
}
action_2075() {
  exec ./game --level 2075 "$@"
}
action_2076() {
  exec ./game --level 2076 "$@"
}
action_2077() {
  exec ./game --level 2077 "$@"
}
action_2078() {
  exec ./game --level 2078 "$@"
}
action_2079() {
  exec ./game --level 2079 "$@"
}
action_2080() {
  exec ./game --level 2080 "$@"
}
action_2081() {
  exec ./game --level 2081 "$@"
}
action_2082() {
  exec ./game --level 2082 "$@"
}
action_2083() {
  exec ./game --level 2083 "$@"
}
action_2084() {
  exec ./game --level 2084 "$@"
}
action_2085() {
  exec ./game --level 2085 "$@"
}
action_2086() {
  exec ./game --level 2086 "$@"
}
action_2087() {
  exec ./game --level 2087 "$@"
}
action_2088() {
  exec ./game --level 2088 "$@"
}
action_2089() {
  exec ./game --level 2089 "$@"
}
action_2090() {
  exec ./game --level 2090 "$@"
}
action_2091() {
  exec ./game --level 2091 "$@"
}
action_2092() {
  exec ./game --level 2092 "$@"
}
action_2093() {
  exec ./game --level 2093 "$@"
}
action_2094() {
  exec ./game --level 2094 "$@"
}
action_2095() {
  exec ./game --level 2095 "$@"
}
action_2096() {
  exec ./game --level 2096 "$@"
}
action_2097() {
  exec ./game --level 2097 "$@"
}
action_2098() {
  exec ./game --level 2098 "$@"
}
action_2099() {
  exec ./game --level 2099 "$@"
}
action_2100() {
  exec ./game --level 2100 "$@"
}
action_2101() {
  exec ./game --level 2101 "$@"
}
action_2102() {
  exec ./game --level 2102 "$@"
}
action_2103() {
  exec ./game --level 2103 "$@"
}
action_2104() {
  exec ./game --level 2104 "$@"
}
action_2105() {
  exec ./game --level 2105 "$@"
}
action_2106() {
  exec ./game --level 2106 "$@"
}
action_2107() {
  exec ./game --level 2107 "$@"
}
action_2108() {
  exec ./game --level 2108 "$@"
}
action_2109() {
  exec ./game --level 2109 "$@"
}
action_2110() {
  exec ./game --level 2110 "$@"
}
action_2111() {
  exec ./game --level 2111 "$@"
}
action_2112() {
  exec ./game --level 2112 "$@"
}
action_2113() {
  exec ./game --level 2113 "$@"
}
action_2114() {
  exec ./game --level 2114 "$@"
}
action_2115() {
  exec ./game --level 2115 "$@"
}
action_2116() {
  exec ./game --level 2116 "$@"
}
action_2117() {
  exec ./game --level 2117 "$@"
}
action_2118() {
  exec ./game --level 2118 "$@"
}
action_2119() {
  exec ./game --level 2119 "$@"
}
action_2120() {
  exec ./game --level 2120 "$@"
}
action_2121() {
  exec ./game --level 2121 "$@"
}
action_2122() {
  exec ./game --level 2122 "$@"
}
action_2123() {
  exec ./game --level 2123 "$@"
}
action_2124() {
  exec ./game --level 2124 "$@"
}
action_2125() {
  exec ./game --level 2125 "$@"
}
action_2126() {
  exec ./game --level 2126 "$@"
}
action_2127() {
  exec ./game --level 2127 "$@"
}
action_2128() {
  exec ./game --level 2128 "$@"
}
action_2129() {
  exec ./game --level 2129 "$@"
}
action_2130() {
  exec ./game --level 2130 "$@"
}
action_2131() {
  exec ./game --level 2131 "$@"
}
action_2132() {
  exec ./game --level 2132 "$@"
}
action_2133() {
  exec ./game --level 2133 "$@"
}
action_2134() {
  exec ./game --level 2134 "$@"
}
action_2135() {
  exec ./game --level 2135 "$@"
}
action_2136() {
  exec ./game --level 2136 "$@"
}
action_2137() {
  exec ./game --level 2137 "$@"
}
action_2138() {
  exec ./game --level 2138 "$@"
}
action_2139() {
  exec ./game --level 2139 "$@"
}
action_2140() {
  exec ./game --level 2140 "$@"
}
action_2141() {
  exec ./game --level 2141 "$@"
}
action_2142() {
  exec ./game --level 2142 "$@"
}
action_2143() {
  exec ./game --level 2143 "$@"
}
action_2144() {
  exec ./game --level 2144 "$@"
}
action_2145() {
  exec ./game --level 2145 "$@"
}
action_2146() {
  exec ./game --level 2146 "$@"
}
action_2147() {
  exec ./game --level 2147 "$@"
}
action_2148() {
  exec ./game --level 2148 "$@"
}
action_2149() {
  exec ./game --level 2149 "$@"
}
action_2150() {
  exec ./game --level 2150 "$@"
}
action_2151() {
  exec ./game --level 2151 "$@"
}
action_2152() {
  exec ./game --level 2152 "$@"
}
action_2153() {
  exec ./game --level 2153 "$@"
}
action_2154() {
  exec ./game --level 2154 "$@"
}
action_2155() {
  exec ./game --level 2155 "$@"
}
action_2156() {
  exec ./game --level 2156 "$@"
}
action_2157() {
  exec ./game --level 2157 "$@"
}
action_2158() {
  exec ./game --level 2158 "$@"
}
action_2159() {
  exec ./game --level 2159 "$@"
}
action_2160() {
  exec ./game --level 2160 "$@"
}
action_2161() {
  exec ./game --level 2161 "$@"
}
action_2162() {
  exec ./game --level 2162 "$@"
}
action_2163() {
  exec ./game --level 2163 "$@"
}
action_2164() {
  exec ./game --level 2164 "$@"
}
action_2165() {
  exec ./game --level 2165 "$@"
}
action_2166() {
  exec ./game --level 2166 "$@"
}
action_2167() {
  exec ./game --level 2167 "$@"
}
action_2168() {
  exec ./game --level 2168 "$@"
}
action_2169() {
  exec ./game --level 2169 "$@"
}
action_2170() {
  exec ./game --level 2170 "$@"
}
action_2171() {
  exec ./game --level 2171 "$@"
}
action_2172() {
  exec ./game --level 2172 "$@"
}
action_2173() {
  exec ./game --level 2173 "$@"
}
action_2174() {
  exec ./game --level 2174 "$@"
}
action_2175() {
  exec ./game --level 2175 "$@"
}
action_2176() {
  exec ./game --level 2176 "$@"
}
action_2177() {
  exec ./game --level 2177 "$@"
}
action_2178() {
  exec ./game --level 2178 "$@"
}
action_2179() {
  exec ./game --level 2179 "$@"
}
action_2180() {
  exec ./game --level 2180 "$@"
}
action_2181() {
  exec ./game --level 2181 "$@"
}
action_2182() {
  exec ./game --level 2182 "$@"
}
action_2183() {
  exec ./game --level 2183 "$@"
}
action_2184() {
  exec ./game --level 2184 "$@"
}
action_2185() {
  exec ./game --level 2185 "$@"
}
action_2186() {
  exec ./game --level 2186 "$@"
}
action_2187() {
  exec ./game --level 2187 "$@"
}
action_2188() {
  exec ./game --level 2188 "$@"
}
action_2189() {
  exec ./game --level 2189 "$@"
}
action_2190() {
  exec ./game --level 2190 "$@"
}
action_2191() {
  exec ./game --level 2191 "$@"
}
action_2192() {
  exec ./game --level 2192 "$@"
}
action_2193() {
  exec ./game --level 2193 "$@"
}
action_2194() {
  exec ./game --level 2194 "$@"
}
action_2195() {
  exec ./game --level 2195 "$@"
}
action_2196() {
  exec ./game --level 2196 "$@"
}
action_2197() {
  exec ./game --level 2197 "$@"
}
action_2198() {
  exec ./game --level 2198 "$@"
}
action_2199() {
  exec ./game --level 2199 "$@"
}
action_2200() {
  exec ./game --level 2200 "$@"
}
action_2201() {
  exec ./game --level 2201 "$@"
}
action_2202() {
  exec ./game --level 2202 "$@"
}
action_2203() {
  exec ./game --level 2203 "$@"
}
action_2204() {
  exec ./game --level 2204 "$@"
}
action_2205() {
  exec ./game --level 2205 "$@"
}
action_2206() {
  exec ./game --level 2206 "$@"
}
action_2207() {
  exec ./game --level 2207 "$@"
}
action_2208() {
  exec ./game --level 2208 "$@"
}
action_2209() {
  exec ./game --level 2209 "$@"
}
action_2210() {
  exec ./game --level 2210 "$@"
}
action_2211() {
  exec ./game --level 2211 "$@"
}
action_2212() {
  exec ./game --level 2212 "$@"
}
action_2213() {
  exec ./game --level 2213 "$@"
}
action_2214() {
  exec ./game --level 2214 "$@"
}
action_2215() {
  exec ./game --level 2215 "$@"
}
action_2216() {
  exec ./game --level 2216 "$@"
}
action_2217() {
  exec ./game --level 2217 "$@"
}
action_2218() {
  exec ./game --level 2218 "$@"
}
action_2219() {
  exec ./game --level 2219 "$@"
}
action_2220() {
  exec ./game --level 2220 "$@"
}
action_2221() {
  exec ./game --level 2221 "$@"
}
action_2222() {
  exec ./game --level 2222 "$@"
}
action_2223() {
  exec ./game --level 2223 "$@"
}
action_2224() {
  exec ./game --level 2224 "$@"
}
action_2225() {
  exec ./game --level 2225 "$@"
}
action_2226() {
  exec ./game --level 2226 "$@"
}
action_2227() {
  exec ./game --level 2227 "$@"
}
action_2228() {
  exec ./game --level 2228 "$@"
}
action_2229() {
  exec ./game --level 2229 "$@"
}
action_2230() {
  exec ./game --level 2230 "$@"
}
action_2231() {
  exec ./game --level 2231 "$@"
}
action_2232() {
  exec ./game --level 2232 "$@"
}
action_2233() {
  exec ./game --level 2233 "$@"
}
action_2234() {
  exec ./game --level 2234 "$@"
}
action_2235() {
  exec ./game --level 2235 "$@"
}
action_2236() {
  exec ./game --level 2236 "$@"
}
action_2237() {
  exec ./game --level 2237 "$@"
}
action_2238() {
  exec ./game --level 2238 "$@"
}
action_2239() {
  exec ./game --level 2239 "$@"
}
action_2240() {
  exec ./game --level 2240 "$@"
}
action_2241() {
  exec ./game --level 2241 "$@"
}
action_2242() {
  exec ./game --level 2242 "$@"
}
action_2243() {
  exec ./game --level 2243 "$@"
}
action_2244() {
  exec ./game --level 2244 "$@"
}
action_2245() {
  exec ./game --level 2245 "$@"
}
action_2246() {
  exec ./game --level 2246 "$@"
}
action_2247() {
  exec ./game --level 2247 "$@"
}
action_2248() {
  exec ./game --level 2248 "$@"
}
action_2249() {
  exec ./game --level 2249 "$@"
}
action_2250() {
  exec ./game --level 2250 "$@"
}
action_2251() {
  exec ./game --level 2251 "$@"
}
action_2252() {
  exec ./game --level 2252 "$@"
}
action_2253() {
  exec ./game --level 2253 "$@"
}
action_2254() {
  exec ./game --level 2254 "$@"
}
action_2255() {
  exec ./game --level 2255 "$@"
}
action_2256() {
  exec ./game --level 2256 "$@"
}
action_2257() {
  exec ./game --level 2257 "$@"
}
action_2258() {
  exec ./game --level 2258 "$@"
}
action_2259() {
  exec ./game --level 2259 "$@"
}
action_2260() {
  exec ./game --level 2260 "$@"
}
action_2261() {
  exec ./game --level 2261 "$@"
}
action_2262() {
  exec ./game --level 2262 "$@"
}
action_2263() {
  exec ./game --level 2263 "$@"
}
action_2264() {
  exec ./game --level 2264 "$@"
}
action_2265() {
  exec ./game --level 2265 "$@"
}
action_2266() {
  exec ./game --level 2266 "$@"
}
action_2267() {
  exec ./game --level 2267 "$@"
}
action_2268() {
  exec ./game --level 2268 "$@"
}
action_2269() {
  exec ./game --level 2269 "$@"
}
action_2270() {
  exec ./game --level 2270 "$@"
}
action_2271() {
  exec ./game --level 2271 "$@"
}
action_2272() {
  exec ./game --level 2272 "$@"
}
action_2273() {
  exec ./game --level 2273 "$@"
}
action_2274() {
  exec ./game --level 2274 "$@"
}
action_2275() {
  exec ./game --level 2275 "$@"
}
action_2276() {
  exec ./game --level 2276 "$@"
}
action_2277() {
  exec ./game --level 2277 "$@"
}
action_2278() {
  exec ./game --level 2278 "$@"
}
action_2279() {
  exec ./game --level 2279 "$@"
}
action_2280() {
  exec ./game --level 2280 "$@"
}
action_2281() {
  exec ./game --level 2281 "$@"
}
action_2282() {
  exec ./game --level 2282 "$@"
}
action_2283() {
  exec ./game --level 2283 "$@"
}
action_2284() {
  exec ./game --level 2284 "$@"
}
action_2285() {
  exec ./game --level 2285 "$@"
}
action_2286() {
  exec ./game --level 2286 "$@"
}
action_2287() {
  exec ./game --level 2287 "$@"
}
action_2288() {
  exec ./game --level 2288 "$@"
}
action_2289() {
  exec ./game --level 2289 "$@"
}
action_2290() {
  exec ./game --level 2290 "$@"
}
action_2291() {
  exec ./game --level 2291 "$@"
}
action_2292() {
  exec ./game --level 2292 "$@"
}
action_2293() {
  exec ./game --level 2293 "$@"
}
action_2294() {
  exec ./game --level 2294 "$@"
}
action_2295() {
  exec ./game --level 2295 "$@"
}
action_2296() {
  exec ./game --level 2296 "$@"
}
action_2297() {
  exec ./game --level 2297 "$@"
}
action_2298() {
  exec ./game --level 2298 "$@"
}
action_2299() {
  exec ./game --level 2299 "$@"
}
action_2300() {
  exec ./game --level 2300 "$@"
}
action_2301() {
  exec ./game --level 2301 "$@"
}
action_2302() {
  exec ./game --level 2302 "$@"
}
action_2303() {
  exec ./game --level 2303 "$@"
}
action_2304() {
  exec ./game --level 2304 "$@"
}
action_2305() {
  exec ./game --level 2305 "$@"
}
action_2306() {
  exec ./game --level 2306 "$@"
}
action_2307() {
  exec ./game --level 2307 "$@"
}
action_2308() {
  exec ./game --level 2308 "$@"
}
action_2309() {
  exec ./game --level 2309 "$@"
}
action_2310() {
  exec ./game --level 2310 "$@"
}
action_2311() {
  exec ./game --level 2311 "$@"
}
action_2312() {
  exec ./game --level 2312 "$@"
}
action_2313() {
  exec ./game --level 2313 "$@"
}
action_2314() {
  exec ./game --level 2314 "$@"
}
action_2315() {
  exec ./game --level 2315 "$@"
}
action_2316() {
  exec ./game --level 2316 "$@"
}
action_2317() {
  exec ./game --level 2317 "$@"
}
action_2318() {
  exec ./game --level 2318 "$@"
}
action_2319() {
  exec ./game --level 2319 "$@"
}
action_2320() {
  exec ./game --level 2320 "$@"
}
action_2321() {
  exec ./game --level 2321 "$@"
}
action_2322() {
  exec ./game --level 2322 "$@"
}
action_2323() {
  exec ./game --level 2323 "$@"
}
action_2324() {
  exec ./game --level 2324 "$@"
}
action_2325() {
  exec ./game --level 2325 "$@"
}
action_2326() {
  exec ./game --level 2326 "$@"
}
action_2327() {
  exec ./game --level 2327 "$@"
}
action_2328() {
  exec ./game --level 2328 "$@"
}
action_2329() {
  exec ./game --level 2329 "$@"
}
action_2330() {
  exec ./game --level 2330 "$@"
}
action_2331() {
  exec ./game --level 2331 "$@"
}
action_2332() {
  exec ./game --level 2332 "$@"
}
action_2333() {
  exec ./game --level 2333 "$@"
}
action_2334() {
  exec ./game --level 2334 "$@"
}
action_2335() {
  exec ./game --level 2335 "$@"
}
action_2336() {
  exec ./game --level 2336 "$@"
}
action_2337() {
  exec ./game --level 2337 "$@"
}
action_2338() {
  exec ./game --level 2338 "$@"
}
action_2339() {
  exec ./game --level 2339 "$@"
}
action_2340() {
  exec ./game --level 2340 "$@"
}
action_2341() {
  exec ./game --level 2341 "$@"
}
action_2342() {
  exec ./game --level 2342 "$@"
}
action_2343() {
  exec ./game --level 2343 "$@"
}
action_2344() {
  exec ./game --level 2344 "$@"
}
action_2345() {
  exec ./game --level 2345 "$@"
}
action_2346() {
  exec ./game --level 2346 "$@"
}
action_2347() {
  exec ./game --level 2347 "$@"
}
action_2348() {
  exec ./game --level 2348 "$@"
}
action_2349() {
  exec ./game --level 2349 "$@"
}
action_2350() {
  exec ./game --level 2350 "$@"
}
action_2351() {
  exec ./game --level 2351 "$@"
}
action_2352() {
  exec ./game --level 2352 "$@"
}
action_2353() {
  exec ./game --level 2353 "$@"
}
action_2354() {
  exec ./game --level 2354 "$@"
}
action_2355() {
  exec ./game --level 2355 "$@"
}
action_2356() {
  exec ./game --level 2356 "$@"
}
action_2357() {
  exec ./game --level 2357 "$@"
}
action_2358() {
  exec ./game --level 2358 "$@"
}
action_2359() {
  exec ./game --level 2359 "$@"
}
action_2360() {
  exec ./game --level 2360 "$@"
}
action_2361() {
  exec ./game --level 2361 "$@"
}
action_2362() {
  exec ./game --level 2362 "$@"
}
action_2363() {
  exec ./game --level 2363 "$@"
}
action_2364() {
  exec ./game --level 2364 "$@"
}
action_2365() {
  exec ./game --level 2365 "$@"
}
action_2366() {
  exec ./game --level 2366 "$@"
}
action_2367() {
  exec ./game --level 2367 "$@"
}
action_2368() {
  exec ./game --level 2368 "$@"
}
action_2369() {
  exec ./game --level 2369 "$@"
}
action_2370() {
  exec ./game --level 2370 "$@"
}
action_2371() {
  exec ./game --level 2371 "$@"
}
action_2372() {
  exec ./game --level 2372 "$@"
}
action_2373() {
  exec ./game --level 2373 "$@"
}
action_2374() {
  exec ./game --level 2374 "$@"
}
action_2375() {
  exec ./game --level 2375 "$@"
}
action_2376() {
  exec ./game --level 2376 "$@"
}
action_2377() {
  exec ./game --level 2377 "$@"
}
action_2378() {
  exec ./game --level 2378 "$@"
}
action_2379() {
  exec ./game --level 2379 "$@"
}
action_2380() {
  exec ./game --level 2380 "$@"
}
action_2381() {
  exec ./game --level 2381 "$@"
}
action_2382() {
  exec ./game --level 2382 "$@"
}
action_2383() {
  exec ./game --level 2383 "$@"
}
action_2384() {
  exec ./game --level 2384 "$@"
}
action_2385() {
  exec ./game --level 2385 "$@"
}
action_2386() {
  exec ./game --level 2386 "$@"
}
action_2387() {
  exec ./game --level 2387 "$@"
}
action_2388() {
  exec ./game --level 2388 "$@"
}
action_2389() {
  exec ./game --level 2389 "$@"
}
action_2390() {
  exec ./game --level 2390 "$@"
}
action_2391() {
  exec ./game --level 2391 "$@"
}
action_2392() {
  exec ./game --level 2392 "$@"
}
action_2393() {
  exec ./game --level 2393 "$@"
}
action_2394() {
  exec ./game --level 2394 "$@"
}
action_2395() {
  exec ./game --level 2395 "$@"
}
action_2396() {
  exec ./game --level 2396 "$@"
}
action_2397() {
  exec ./game --level 2397 "$@"
}
action_2398() {
  exec ./game --level 2398 "$@"
}
action_2399() {
  exec ./game --level 2399 "$@"
}
action_2400() {
  exec ./game --level 2400 "$@"
}
action_2401() {
  exec ./game --level 2401 "$@"
}
action_2402() {
  exec ./game --level 2402 "$@"
}
action_2403() {
  exec ./game --level 2403 "$@"
}
action_2404() {
  exec ./game --level 2404 "$@"
}
action_2405() {
  exec ./game --level 2405 "$@"
}
action_2406() {
  exec ./game --level 2406 "$@"
}
action_2407() {
  exec ./game --level 2407 "$@"
}
action_2408() {
  exec ./game --level 2408 "$@"
}
action_2409() {
  exec ./game --level 2409 "$@"
}
action_2410() {
  exec ./game --level 2410 "$@"
}
action_2411() {
  exec ./game --level 2411 "$@"
}
action_2412() {
  exec ./game --level 2412 "$@"
}
action_2413() {
  exec ./game --level 2413 "$@"
}
action_2414() {
  exec ./game --level 2414 "$@"
}
action_2415() {
  exec ./game --level 2415 "$@"
}
action_2416() {
  exec ./game --level 2416 "$@"
}
action_2417() {
  exec ./game --level 2417 "$@"
}
action_2418() {
  exec ./game --level 2418 "$@"
}
action_2419() {
  exec ./game --level 2419 "$@"
}
action_2420() {
  exec ./game --level 2420 "$@"
}
action_2421() {
  exec ./game --level 2421 "$@"
}
action_2422() {
  exec ./game --level 2422 "$@"
}
action_2423() {
  exec ./game --level 2423 "$@"
}
action_2424() {
  exec ./game --level 2424 "$@"
}
action_2425() {
  exec ./game --level 2425 "$@"
}
action_2426() {
  exec ./game --level 2426 "$@"
}
action_2427() {
  exec ./game --level 2427 "$@"
}
action_2428() {
  exec ./game --level 2428 "$@"
}
action_2429() {
  exec ./game --level 2429 "$@"
}
action_2430() {
  exec ./game --level 2430 "$@"
}
action_2431() {
  exec ./game --level 2431 "$@"
}
action_2432() {
  exec ./game --level 2432 "$@"
}
action_2433() {
  exec ./game --level 2433 "$@"
}
action_2434() {
  exec ./game --level 2434 "$@"
}
action_2435() {
  exec ./game --level 2435 "$@"
}
action_2436() {
  exec ./game --level 2436 "$@"
}
action_2437() {
  exec ./game --level 2437 "$@"
}
action_2438() {
  exec ./game --level 2438 "$@"
}
action_2439() {
  exec ./game --level 2439 "$@"
}
action_2440() {
  exec ./game --level 2440 "$@"
}
action_2441() {
  exec ./game --level 2441 "$@"
}
action_2442() {
  exec ./game --level 2442 "$@"
}
action_2443() {
  exec ./game --level 2443 "$@"
}
action_2444() {
  exec ./game --level 2444 "$@"
}
action_2445() {
  exec ./game --level 2445 "$@"
}
action_2446() {
  exec ./game --level 2446 "$@"
}
action_2447() {
  exec ./game --level 2447 "$@"
}
action_2448() {
  exec ./game --level 2448 "$@"
}
action_2449() {
  exec ./game --level 2449 "$@"
}
action_2450() {
  exec ./game --level 2450 "$@"
}
action_2451() {
  exec ./game --level 2451 "$@"
}
action_2452() {
  exec ./game --level 2452 "$@"
}
action_2453() {
  exec ./game --level 2453 "$@"
}
action_2454() {
  exec ./game --level 2454 "$@"
}
action_2455() {
  exec ./game --level 2455 "$@"
}
action_2456() {
  exec ./game --level 2456 "$@"
}
action_2457() {
  exec ./game --level 2457 "$@"
}
action_2458() {
  exec ./game --level 2458 "$@"
}
action_2459() {
  exec ./game --level 2459 "$@"
}
action_2460() {
  exec ./game --level 2460 "$@"
}
action_2461() {
  exec ./game --level 2461 "$@"
}
action_2462() {
  exec ./game --level 2462 "$@"
}
action_2463() {
  exec ./game --level 2463 "$@"
}
action_2464() {
  exec ./game --level 2464 "$@"
}
action_2465() {
  exec ./game --level 2465 "$@"
}
action_2466() {
  exec ./game --level 2466 "$@"
}
action_2467() {
  exec ./game --level 2467 "$@"
}
action_2468() {
  exec ./game --level 2468 "$@"
}
action_2469() {
  exec ./game --level 2469 "$@"
}
action_2470() {
  exec ./game --level 2470 "$@"
}
action_2471() {
  exec ./game --level 2471 "$@"
}
action_2472() {
  exec ./game --level 2472 "$@"
}
action_2473() {
  exec ./game --level 2473 "$@"
}
action_2474() {
  exec ./game --level 2474 "$@"
}
action_2475() {
  exec ./game --level 2475 "$@"
}
action_2476() {
  exec ./game --level 2476 "$@"
}
action_2477() {
  exec ./game --level 2477 "$@"
}
action_2478() {
  exec ./game --level 2478 "$@"
}
action_2479() {
  exec ./game --level 2479 "$@"
}
action_2480() {
  exec ./game --level 2480 "$@"
}
action_2481() {
  exec ./game --level 2481 "$@"
}
action_2482() {
  exec ./game --level 2482 "$@"
}
action_2483() {
  exec ./game --level 2483 "$@"
}
action_2484() {
  exec ./game --level 2484 "$@"
}
action_2485() {
  exec ./game --level 2485 "$@"
}
action_2486() {
  exec ./game --level 2486 "$@"
}
action_2487() {
  exec ./game --level 2487 "$@"
}
action_2488() {
  exec ./game --level 2488 "$@"
}
action_2489() {
  exec ./game --level 2489 "$@"
}
action_2490() {
  exec ./game --level 2490 "$@"
}
action_2491() {
  exec ./game --level 2491 "$@"
}
action_2492() {
  exec ./game --level 2492 "$@"
}
action_2493() {
  exec ./game --level 2493 "$@"
}
action_2494() {
  exec ./game --level 2494 "$@"
}
action_2495() {
  exec ./game --level 2495 "$@"
}
action_2496() {
  exec ./game --level 2496 "$@"
}
action_2497() {
  exec ./game --level 2497 "$@"
}
action_2498() {
  exec ./game --level 2498 "$@"
}
action_2499() {
  exec ./game --level 2499 "$@"
}
action_2500() {
  exec ./game --level 2500 "$@"
}
action_2501() {
  exec ./game --level 2501 "$@"
}
action_2502() {
  exec ./game --level 2502 "$@"
}
action_2503() {
  exec ./game --level 2503 "$@"
}
action_2504() {
  exec ./game --level 2504 "$@"
}
action_2505() {
  exec ./game --level 2505 "$@"
}
action_2506() {
  exec ./game --level 2506 "$@"
}
action_2507() {
  exec ./game --level 2507 "$@"
}
action_2508() {
  exec ./game --level 2508 "$@"
}
action_2509() {
  exec ./game --level 2509 "$@"
}
action_2510() {
  exec ./game --level 2510 "$@"
}
action_2511() {
  exec ./game --level 2511 "$@"
}
action_2512() {
  exec ./game --level 2512 "$@"
}
action_2513() {
  exec ./game --level 2513 "$@"
}
action_2514() {
  exec ./game --level 2514 "$@"
}
action_2515() {
  exec ./game --level 2515 "$@"
}
action_2516() {
  exec ./game --level 2516 "$@"
}
action_2517() {
  exec ./game --level 2517 "$@"
}
action_2518() {
  exec ./game --level 2518 "$@"
}
action_2519() {
  exec ./game --level 2519 "$@"
}
action_2520() {
  exec ./game --level 2520 "$@"
}
action_2521() {
  exec ./game --level 2521 "$@"
}
action_2522() {
  exec ./game --level 2522 "$@"
}
action_2523() {
  exec ./game --level 2523 "$@"
}
action_2524() {
  exec ./game --level 2524 "$@"
}
action_2525() {
  exec ./game --level 2525 "$@"
}
action_2526() {
  exec ./game --level 2526 "$@"
}
action_2527() {
  exec ./game --level 2527 "$@"
}
action_2528() {
  exec ./game --level 2528 "$@"
}
action_2529() {
  exec ./game --level 2529 "$@"
}
action_2530() {
  exec ./game --level 2530 "$@"
}
action_2531() {
  exec ./game --level 2531 "$@"
}
action_2532() {
  exec ./game --level 2532 "$@"
}
action_2533() {
  exec ./game --level 2533 "$@"
}
action_2534() {
  exec ./game --level 2534 "$@"
}
action_2535() {
  exec ./game --level 2535 "$@"
}
action_2536() {
  exec ./game --level 2536 "$@"
}
action_2537() {
  exec ./game --level 2537 "$@"
}
action_2538() {
  exec ./game --level 2538 "$@"
}
action_2539() {
  exec ./game --level 2539 "$@"
}
action_2540() {
  exec ./game --level 2540 "$@"
}
action_2541() {
  exec ./game --level 2541 "$@"
}
action_2542() {
  exec ./game --level 2542 "$@"
}
action_2543() {
  exec ./game --level 2543 "$@"
}
action_2544() {
  exec ./game --level 2544 "$@"
}
action_2545() {
  exec ./game --level 2545 "$@"
}
action_2546() {
  exec ./game --level 2546 "$@"
}
action_2547() {
  exec ./game --level 2547 "$@"
}
action_2548() {
  exec ./game --level 2548 "$@"
}
action_2549() {
  exec ./game --level 2549 "$@"
}
action_2550() {
  exec ./game --level 2550 "$@"
}
action_2551() {
  exec ./game --level 2551 "$@"
}
action_2552() {
  exec ./game --level 2552 "$@"
}
action_2553() {
  exec ./game --level 2553 "$@"
}
action_2554() {
  exec ./game --level 2554 "$@"
}
action_2555() {
  exec ./game --level 2555 "$@"
}
action_2556() {
  exec ./game --level 2556 "$@"
}
action_2557() {
  exec ./game --level 2557 "$@"
}
action_2558() {
  exec ./game --level 2558 "$@"
}
action_2559() {
  exec ./game --level 2559 "$@"
}
action_2560() {
  exec ./game --level 2560 "$@"
}
action_2561() {
  exec ./game --level 2561 "$@"
}
action_2562() {
  exec ./game --level 2562 "$@"
}
action_2563() {
  exec ./game --level 2563 "$@"
}
action_2564() {
  exec ./game --level 2564 "$@"
}
action_2565() {
  exec ./game --level 2565 "$@"
}
action_2566() {
  exec ./game --level 2566 "$@"
}
action_2567() {
  exec ./game --level 2567 "$@"
}
action_2568() {
  exec ./game --level 2568 "$@"
}
action_2569() {
  exec ./game --level 2569 "$@"
}
action_2570() {
  exec ./game --level 2570 "$@"
}
action_2571() {
  exec ./game --level 2571 "$@"
}
action_2572() {
  exec ./game --level 2572 "$@"
}
action_2573() {
  exec ./game --level 2573 "$@"
}
action_2574() {
  exec ./game --level 2574 "$@"
}
action_2575() {
  exec ./game --level 2575 "$@"
}
action_2576() {
  exec ./game --level 2576 "$@"
}
action_2577() {
  exec ./game --level 2577 "$@"
}
action_2578() {
  exec ./game --level 2578 "$@"
}
action_2579() {
  exec ./game --level 2579 "$@"
}
action_2580() {
  exec ./game --level 2580 "$@"
}
action_2581() {
  exec ./game --level 2581 "$@"
}
action_2582() {
  exec ./game --level 2582 "$@"
}
action_2583() {
  exec ./game --level 2583 "$@"
}
action_2584() {
  exec ./game --level 2584 "$@"
}
action_2585() {
  exec ./game --level 2585 "$@"
}
action_2586() {
  exec ./game --level 2586 "$@"
}
action_2587() {
  exec ./game --level 2587 "$@"
}
action_2588() {
  exec ./game --level 2588 "$@"
}
action_2589() {
  exec ./game --level 2589 "$@"
}
action_2590() {
  exec ./game --level 2590 "$@"
}
action_2591() {
  exec ./game --level 2591 "$@"
}
action_2592() {
  exec ./game --level 2592 "$@"
}
action_2593() {
  exec ./game --level 2593 "$@"
}
action_2594() {
  exec ./game --level 2594 "$@"
}
action_2595() {
  exec ./game --level 2595 "$@"
}
action_2596() {
  exec ./game --level 2596 "$@"
}
action_2597() {
  exec ./game --level 2597 "$@"
}
action_2598() {
  exec ./game --level 2598 "$@"
}
action_2599() {
  exec ./game --level 2599 "$@"
}
action_2600() {
  exec ./game --level 2600 "$@"
}
action_2601() {
  exec ./game --level 2601 "$@"
}
action_2602() {
  exec ./game --level 2602 "$@"
}
action_2603() {
  exec ./game --level 2603 "$@"
}
action_2604() {
  exec ./game --level 2604 "$@"
}
action_2605() {
  exec ./game --level 2605 "$@"
}
action_2606() {
  exec ./game --level 2606 "$@"
}
action_2607() {
  exec ./game --level 2607 "$@"
}
action_2608() {
  exec ./game --level 2608 "$@"
}
action_2609() {
  exec ./game --level 2609 "$@"
}
action_2610() {
  exec ./game --level 2610 "$@"
}
action_2611() {
  exec ./game --level 2611 "$@"
}
action_2612() {
  exec ./game --level 2612 "$@"
}
action_2613() {
  exec ./game --level 2613 "$@"
}
action_2614() {
  exec ./game --level 2614 "$@"
}
action_2615() {
  exec ./game --level 2615 "$@"
}
action_2616() {
  exec ./game --level 2616 "$@"
}
action_2617() {
  exec ./game --level 2617 "$@"
}
action_2618() {
  exec ./game --level 2618 "$@"
}
action_2619() {
  exec ./game --level 2619 "$@"
}
action_2620() {
  exec ./game --level 2620 "$@"
}
action_2621() {
  exec ./game --level 2621 "$@"
}
action_2622() {
  exec ./game --level 2622 "$@"
}
action_2623() {
  exec ./game --level 2623 "$@"
}
action_2624() {
  exec ./game --level 2624 "$@"
}
action_2625() {
  exec ./game --level 2625 "$@"
}
action_2626() {
  exec ./game --level 2626 "$@"
}
action_2627() {
  exec ./game --level 2627 "$@"
}
action_2628() {
  exec ./game --level 2628 "$@"
}
action_2629() {
  exec ./game --level 2629 "$@"
}
action_2630() {
  exec ./game --level 2630 "$@"
}
action_2631() {
  exec ./game --level 2631 "$@"
}
action_2632() {
  exec ./game --level 2632 "$@"
}
action_2633() {
  exec ./game --level 2633 "$@"
}
action_2634() {
  exec ./game --level 2634 "$@"
}
action_2635() {
  exec ./game --level 2635 "$@"
}
action_2636() {
  exec ./game --level 2636 "$@"
}
action_2637() {
  exec ./game --level 2637 "$@"
}
action_2638() {
  exec ./game --level 2638 "$@"
}
action_2639() {
  exec ./game --level 2639 "$@"
}
action_2640() {
  exec ./game --level 2640 "$@"
}
action_2641() {
  exec ./game --level 2641 "$@"
}
action_2642() {
  exec ./game --level 2642 "$@"
}
action_2643() {
  exec ./game --level 2643 "$@"
}
action_2644() {
  exec ./game --level 2644 "$@"
}
action_2645() {
  exec ./game --level 2645 "$@"
}
action_2646() {
  exec ./game --level 2646 "$@"
}
action_2647() {
  exec ./game --level 2647 "$@"
}
action_2648() {
  exec ./game --level 2648 "$@"
}
action_2649() {
  exec ./game --level 2649 "$@"
}
action_2650() {
  exec ./game --level 2650 "$@"
}
action_2651() {
  exec ./game --level 2651 "$@"
}
action_2652() {
  exec ./game --level 2652 "$@"
}
action_2653() {
  exec ./game --level 2653 "$@"
}
action_2654() {
  exec ./game --level 2654 "$@"
}
action_2655() {
  exec ./game --level 2655 "$@"
}
action_2656() {
  exec ./game --level 2656 "$@"
}
action_2657() {
  exec ./game --level 2657 "$@"
}
action_2658() {
  exec ./game --level 2658 "$@"
}
action_2659() {
  exec ./game --level 2659 "$@"
}
action_2660() {
  exec ./game --level 2660 "$@"
}
action_2661() {
  exec ./game --level 2661 "$@"
}
action_2662() {
  exec ./game --level 2662 "$@"
}
action_2663() {
  exec ./game --level 2663 "$@"
}
action_2664() {
  exec ./game --level 2664 "$@"
}
action_2665() {
  exec ./game --level 2665 "$@"
}
action_2666() {
  exec ./game --level 2666 "$@"
}
action_2667() {
  exec ./game --level 2667 "$@"
}
action_2668() {
  exec ./game --level 2668 "$@"
}
action_2669() {
  exec ./game --level 2669 "$@"
}
action_2670() {
  exec ./game --level 2670 "$@"
}
action_2671() {
  exec ./game --level 2671 "$@"
}
action_2672() {
  exec ./game --level 2672 "$@"
}
action_2673() {
  exec ./game --level 2673 "$@"
}
action_2674() {
  exec ./game --level 2674 "$@"
}
action_2675() {
  exec ./game --level 2675 "$@"
}
action_2676() {
  exec ./game --level 2676 "$@"
}
action_2677() {
  exec ./game --level 2677 "$@"
}
action_2678() {
  exec ./game --level 2678 "$@"
}
action_2679() {
  exec ./game --level 2679 "$@"
}
action_2680() {
  exec ./game --level 2680 "$@"
}
action_2681() {
  exec ./game --level 2681 "$@"
}
action_2682() {
  exec ./game --level 2682 "$@"
}
action_2683() {
  exec ./game --level 2683 "$@"
}
action_2684() {
  exec ./game --level 2684 "$@"
}
action_2685() {
  exec ./game --level 2685 "$@"
}
action_2686() {
  exec ./game --level 2686 "$@"
}
action_2687() {
  exec ./game --level 2687 "$@"
}
action_2688() {
  exec ./game --level 2688 "$@"
}
action_2689() {
  exec ./game --level 2689 "$@"
}
action_2690() {
  exec ./game --level 2690 "$@"
}
action_2691() {
  exec ./game --level 2691 "$@"
}
action_2692() {
  exec ./game --level 2692 "$@"
}
action_2693() {
  exec ./game --level 2693 "$@"
}
action_2694() {
  exec ./game --level 2694 "$@"
}
action_2695() {
  exec ./game --level 2695 "$@"
}
action_2696() {
  exec ./game --level 2696 "$@"
}
action_2697() {
  exec ./game --level 2697 "$@"
}
action_2698() {
  exec ./game --level 2698 "$@"
}
action_2699() {
  exec ./game --level 2699 "$@"
}
action_2700() {
  exec ./game --level 2700 "$@"
}
action_2701() {
  exec ./game --level 2701 "$@"
}
action_2702() {
  exec ./game --level 2702 "$@"
}
action_2703() {
  exec ./game --level 2703 "$@"
}
action_2704() {
  exec ./game --level 2704 "$@"
}
action_2705() {
  exec ./game --level 2705 "$@"
}
action_2706() {
  exec ./game --level 2706 "$@"
}
action_2707() {
  exec ./game --level 2707 "$@"
}
action_2708() {
  exec ./game --level 2708 "$@"
}
action_2709() {
  exec ./game --level 2709 "$@"
}
action_2710() {
  exec ./game --level 2710 "$@"
}
action_2711() {
  exec ./game --level 2711 "$@"
}
action_2712() {
  exec ./game --level 2712 "$@"
}
action_2713() {
  exec ./game --level 2713 "$@"
}
action_2714() {
  exec ./game --level 2714 "$@"
}
action_2715() {
  exec ./game --level 2715 "$@"
}
action_2716() {
  exec ./game --level 2716 "$@"
}
action_2717() {
  exec ./game --level 2717 "$@"
}
action_2718() {
  exec ./game --level 2718 "$@"
}
action_2719() {
  exec ./game --level 2719 "$@"
}
action_2720() {
  exec ./game --level 2720 "$@"
}
action_2721() {
  exec ./game --level 2721 "$@"
}
action_2722() {
  exec ./game --level 2722 "$@"
}
action_2723() {
  exec ./game --level 2723 "$@"
}
action_2724() {
  exec ./game --level 2724 "$@"
}
action_2725() {
  exec ./game --level 2725 "$@"
}
action_2726() {
  exec ./game --level 2726 "$@"
}
action_2727() {
  exec ./game --level 2727 "$@"
}
action_2728() {
  exec ./game --level 2728 "$@"
}
action_2729() {
  exec ./game --level 2729 "$@"
}
action_2730() {
  exec ./game --level 2730 "$@"
}
action_2731() {
  exec ./game --level 2731 "$@"
}
action_2732() {
  exec ./game --level 2732 "$@"
}
action_2733() {
  exec ./game --level 2733 "$@"
}
action_2734() {
  exec ./game --level 2734 "$@"
}
action_2735() {
  exec ./game --level 2735 "$@"
}
action_2736() {
  exec ./game --level 2736 "$@"
}
action_2737() {
  exec ./game --level 2737 "$@"
}
action_2738() {
  exec ./game --level 2738 "$@"
}
action_2739() {
  exec ./game --level 2739 "$@"
}
action_2740() {
  exec ./game --level 2740 "$@"
}
action_2741() {
  exec ./game --level 2741 "$@"
}
action_2742() {
  exec ./game --level 2742 "$@"
}
action_2743() {
  exec ./game --level 2743 "$@"
}
action_2744() {
  exec ./game --level 2744 "$@"
}
action_2745() {
  exec ./game --level 2745 "$@"
}
action_2746() {
  exec ./game --level 2746 "$@"
}
action_2747() {
  exec ./game --level 2747 "$@"
}
action_2748() {
  exec ./game --level 2748 "$@"
}
action_2749() {
  exec ./game --level 2749 "$@"
}
action_2750() {
  exec ./game --level 2750 "$@"
}
action_2751() {
  exec ./game --level 2751 "$@"
}
action_2752() {
  exec ./game --level 2752 "$@"
}
action_2753() {
  exec ./game --level 2753 "$@"
}
action_2754() {
  exec ./game --level 2754 "$@"
}
action_2755() {
  exec ./game --level 2755 "$@"
}
action_2756() {
  exec ./game --level 2756 "$@"
}
action_2757() {
  exec ./game --level 2757 "$@"
}
action_2758() {
  exec ./game --level 2758 "$@"
}
action_2759() {
  exec ./game --level 2759 "$@"
}
action_2760() {
  exec ./game --level 2760 "$@"
}
action_2761() {
  exec ./game --level 2761 "$@"
}
action_2762() {
  exec ./game --level 2762 "$@"
}
action_2763() {
  exec ./game --level 2763 "$@"
}
action_2764() {
  exec ./game --level 2764 "$@"
}
action_2765() {
  exec ./game --level 2765 "$@"
}
action_2766() {
  exec ./game --level 2766 "$@"
}
action_2767() {
  exec ./game --level 2767 "$@"
}
action_2768() {
  exec ./game --level 2768 "$@"
}
action_2769() {
  exec ./game --level 2769 "$@"
}
action_2770() {
  exec ./game --level 2770 "$@"
}
action_2771() {
  exec ./game --level 2771 "$@"
}
action_2772() {
  exec ./game --level 2772 "$@"
}
action_2773() {
  exec ./game --level 2773 "$@"
}
action_2774() {
  exec ./game --level 2774 "$@"
}
action_2775() {
  exec ./game --level 2775 "$@"
}
action_2776() {
  exec ./game --level 2776 "$@"
}
action_2777() {
  exec ./game --level 2777 "$@"
}
action_2778() {
  exec ./game --level 2778 "$@"
}
action_2779() {
  exec ./game --level 2779 "$@"
}
action_2780() {
  exec ./game --level 2780 "$@"
}
action_2781() {
  exec ./game --level 2781 "$@"
}
action_2782() {
  exec ./game --level 2782 "$@"
}
action_2783() {
  exec ./game --level 2783 "$@"
}
action_2784() {
  exec ./game --level 2784 "$@"
}
action_2785() {
  exec ./game --level 2785 "$@"
}
action_2786() {
  exec ./game --level 2786 "$@"
}
action_2787() {
  exec ./game --level 2787 "$@"
}
action_2788() {
  exec ./game --level 2788 "$@"
}
action_2789() {
  exec ./game --level 2789 "$@"
}
action_2790() {
  exec ./game --level 2790 "$@"
}
action_2791() {
  exec ./game --level 2791 "$@"
}
action_2792() {
  exec ./game --level 2792 "$@"
}
action_2793() {
  exec ./game --level 2793 "$@"
}
action_2794() {
  exec ./game --level 2794 "$@"
}
action_2795() {
  exec ./game --level 2795 "$@"
}
action_2796() {
  exec ./game --level 2796 "$@"
}
action_2797() {
  exec ./game --level 2797 "$@"
}
action_2798() {
  exec ./game --level 2798 "$@"
}
action_2799() {
  exec ./game --level 2799 "$@"
}
action_2800() {
  exec ./game --level 2800 "$@"
}
action_2801() {
  exec ./game --level 2801 "$@"
}
action_2802() {
  exec ./game --level 2802 "$@"
}
action_2803() {
  exec ./game --level 2803 "$@"
}
action_2804() {
  exec ./game --level 2804 "$@"
}
action_2805() {
  exec ./game --level 2805 "$@"
}
action_2806() {
  exec ./game --level 2806 "$@"
}
action_2807() {
  exec ./game --level 2807 "$@"
}
action_2808() {
  exec ./game --level 2808 "$@"
}
action_2809() {
  exec ./game --level 2809 "$@"
}
action_2810() {
  exec ./game --level 2810 "$@"
}
action_2811() {
  exec ./game --level 2811 "$@"
}
action_2812() {
  exec ./game --level 2812 "$@"
}
action_2813() {
  exec ./game --level 2813 "$@"
}
action_2814() {
  exec ./game --level 2814 "$@"
}
action_2815() {
  exec ./game --level 2815 "$@"
}
action_2816() {
  exec ./game --level 2816 "$@"
}
action_2817() {
  exec ./game --level 2817 "$@"
}
action_2818() {
  exec ./game --level 2818 "$@"
}
action_2819() {
  exec ./game --level 2819 "$@"
}
action_2820() {
  exec ./game --level 2820 "$@"
}
action_2821() {
  exec ./game --level 2821 "$@"
}
action_2822() {
  exec ./game --level 2822 "$@"
}
action_2823() {
  exec ./game --level 2823 "$@"
}
action_2824() {
  exec ./game --level 2824 "$@"
}
action_2825() {
  exec ./game --level 2825 "$@"
}
action_2826() {
  exec ./game --level 2826 "$@"
}
action_2827() {
  exec ./game --level 2827 "$@"
}
action_2828() {
  exec ./game --level 2828 "$@"
}
action_2829() {
  exec ./game --level 2829 "$@"
}
action_2830() {
  exec ./game --level 2830 "$@"
}
action_2831() {
  exec ./game --level 2831 "$@"
}
action_2832() {
  exec ./game --level 2832 "$@"
}
action_2833() {
  exec ./game --level 2833 "$@"
}
action_2834() {
  exec ./game --level 2834 "$@"
}
action_2835() {
  exec ./game --level 2835 "$@"
}
action_2836() {
  exec ./game --level 2836 "$@"
}
action_2837() {
  exec ./game --level 2837 "$@"
}
action_2838() {
  exec ./game --level 2838 "$@"
}
action_2839() {
  exec ./game --level 2839 "$@"
}
action_2840() {
  exec ./game --level 2840 "$@"
}
action_2841() {
  exec ./game --level 2841 "$@"
}
action_2842() {
  exec ./game --level 2842 "$@"
}
action_2843() {
  exec ./game --level 2843 "$@"
}
action_2844() {
  exec ./game --level 2844 "$@"
}
action_2845() {
  exec ./game --level 2845 "$@"
}
action_2846() {
  exec ./game --level 2846 "$@"
}
action_2847() {
  exec ./game --level 2847 "$@"
}
action_2848() {
  exec ./game --level 2848 "$@"
}
action_2849() {
  exec ./game --level 2849 "$@"
}
action_2850() {
  exec ./game --level 2850 "$@"
}
action_2851() {
  exec ./game --level 2851 "$@"
}
action_2852() {
  exec ./game --level 2852 "$@"
}
action_2853() {
  exec ./game --level 2853 "$@"
}
action_2854() {
  exec ./game --level 2854 "$@"
}
action_2855() {
  exec ./game --level 2855 "$@"
}
action_2856() {
  exec ./game --level 2856 "$@"
}
action_2857() {
  exec ./game --level 2857 "$@"
}
action_2858() {
  exec ./game --level 2858 "$@"
}
action_2859() {
  exec ./game --level 2859 "$@"
}
action_2860() {
  exec ./game --level 2860 "$@"
}
action_2861() {
  exec ./game --level 2861 "$@"
}
action_2862() {
  exec ./game --level 2862 "$@"
}
action_2863() {
  exec ./game --level 2863 "$@"
}
action_2864() {
  exec ./game --level 2864 "$@"
}
action_2865() {
  exec ./game --level 2865 "$@"
}
action_2866() {
  exec ./game --level 2866 "$@"
}
action_2867() {
  exec ./game --level 2867 "$@"
}
action_2868() {
  exec ./game --level 2868 "$@"
}
action_2869() {
  exec ./game --level 2869 "$@"
}
action_2870() {
  exec ./game --level 2870 "$@"
}
action_2871() {
  exec ./game --level 2871 "$@"
}
action_2872() {
  exec ./game --level 2872 "$@"
}
action_2873() {
  exec ./game --level 2873 "$@"
}
action_2874() {
  exec ./game --level 2874 "$@"
}
action_2875() {
  exec ./game --level 2875 "$@"
}
action_2876() {
  exec ./game --level 2876 "$@"
}
action_2877() {
  exec ./game --level 2877 "$@"
}
action_2878() {
  exec ./game --level 2878 "$@"
}
action_2879() {
  exec ./game --level 2879 "$@"
}
action_2880() {
  exec ./game --level 2880 "$@"
}
action_2881() {
  exec ./game --level 2881 "$@"
}
action_2882() {
  exec ./game --level 2882 "$@"
}
action_2883() {
  exec ./game --level 2883 "$@"
}
action_2884() {
  exec ./game --level 2884 "$@"
}
action_2885() {
  exec ./game --level 2885 "$@"
}
action_2886() {
  exec ./game --level 2886 "$@"
}
action_2887() {
  exec ./game --level 2887 "$@"
}
action_2888() {
  exec ./game --level 2888 "$@"
}
action_2889() {
  exec ./game --level 2889 "$@"
}
action_2890() {
  exec ./game --level 2890 "$@"
}
action_2891() {
  exec ./game --level 2891 "$@"
}
action_2892() {
  exec ./game --level 2892 "$@"
}
action_2893() {
  exec ./game --level 2893 "$@"
}
action_2894() {
  exec ./game --level 2894 "$@"
}
action_2895() {
  exec ./game --level 2895 "$@"
}
action_2896() {
  exec ./game --level 2896 "$@"
}
action_2897() {
  exec ./game --level 2897 "$@"
}
action_2898() {
  exec ./game --level 2898 "$@"
}
action_2899() {
  exec ./game --level 2899 "$@"
}
action_2900() {
  exec ./game --level 2900 "$@"
}
action_2901() {
  exec ./game --level 2901 "$@"
}
action_2902() {
  exec ./game --level 2902 "$@"
}
action_2903() {
  exec ./game --level 2903 "$@"
}
action_2904() {
  exec ./game --level 2904 "$@"
}
action_2905() {
  exec ./game --level 2905 "$@"
}
action_2906() {
  exec ./game --level 2906 "$@"
}
action_2907() {
  exec ./game --level 2907 "$@"
}
action_2908() {
  exec ./game --level 2908 "$@"
}
action_2909() {
  exec ./game --level 2909 "$@"
}
action_2910() {
  exec ./game --level 2910 "$@"
}
action_2911() {
  exec ./game --level 2911 "$@"
}
action_2912() {
  exec ./game --level 2912 "$@"
}
action_2913() {
  exec ./game --level 2913 "$@"
}
action_2914() {
  exec ./game --level 2914 "$@"
}
action_2915() {
  exec ./game --level 2915 "$@"
}
action_2916() {
  exec ./game --level 2916 "$@"
}
action_2917() {
  exec ./game --level 2917 "$@"
}
action_2918() {
  exec ./game --level 2918 "$@"
}
action_2919() {
  exec ./game --level 2919 "$@"
}
action_2920() {
  exec ./game --level 2920 "$@"
}
action_2921() {
  exec ./game --level 2921 "$@"
}
action_2922() {
  exec ./game --level 2922 "$@"
}
action_2923() {
  exec ./game --level 2923 "$@"
}
action_2924() {
  exec ./game --level 2924 "$@"
}
action_2925() {
  exec ./game --level 2925 "$@"
}
action_2926() {
  exec ./game --level 2926 "$@"
}
action_2927() {
  exec ./game --level 2927 "$@"
}
action_2928() {
  exec ./game --level 2928 "$@"
}
action_2929() {
  exec ./game --level 2929 "$@"
}
action_2930() {
  exec ./game --level 2930 "$@"
}
action_2931() {
  exec ./game --level 2931 "$@"
}
action_2932() {
  exec ./game --level 2932 "$@"
}
action_2933() {
  exec ./game --level 2933 "$@"
}
action_2934() {
  exec ./game --level 2934 "$@"
}
action_2935() {
  exec ./game --level 2935 "$@"
}
action_2936() {
  exec ./game --level 2936 "$@"
}
action_2937() {
  exec ./game --level 2937 "$@"
}
action_2938() {
  exec ./game --level 2938 "$@"
}
action_2939() {
  exec ./game --level 2939 "$@"
}
action_2940() {
  exec ./game --level 2940 "$@"
}
action_2941() {
  exec ./game --level 2941 "$@"
}
action_2942() {
  exec ./game --level 2942 "$@"
}
action_2943() {
  exec ./game --level 2943 "$@"
}
action_2944() {
  exec ./game --level 2944 "$@"
}
action_2945() {
  exec ./game --level 2945 "$@"
}
action_2946() {
  exec ./game --level 2946 "$@"
}
action_2947() {
  exec ./game --level 2947 "$@"
}
action_2948() {
  exec ./game --level 2948 "$@"
}
action_2949() {
  exec ./game --level 2949 "$@"
}
action_2950() {
  exec ./game --level 2950 "$@"
}
action_2951() {
  exec ./game --level 2951 "$@"
}
action_2952() {
  exec ./game --level 2952 "$@"
}
action_2953() {
  exec ./game --level 2953 "$@"
}
action_2954() {
  exec ./game --level 2954 "$@"
}
action_2955() {
  exec ./game --level 2955 "$@"
}
action_2956() {
  exec ./game --level 2956 "$@"
}
action_2957() {
  exec ./game --level 2957 "$@"
}
action_2958() {
  exec ./game --level 2958 "$@"
}
action_2959() {
  exec ./game --level 2959 "$@"
}
action_2960() {
  exec ./game --level 2960 "$@"
}
action_2961() {
  exec ./game --level 2961 "$@"
}
action_2962() {
  exec ./game --level 2962 "$@"
}
action_2963() {
  exec ./game --level 2963 "$@"
}
action_2964() {
  exec ./game --level 2964 "$@"
}
action_2965() {
  exec ./game --level 2965 "$@"
}
action_2966() {
  exec ./game --level 2966 "$@"
}
action_2967() {
  exec ./game --level 2967 "$@"
}
action_2968() {
  exec ./game --level 2968 "$@"
}
action_2969() {
  exec ./game --level 2969 "$@"
}
action_2970() {
  exec ./game --level 2970 "$@"
}
action_2971() {
  exec ./game --level 2971 "$@"
}
action_2972() {
  exec ./game --level 2972 "$@"
}
action_2973() {
  exec ./game --level 2973 "$@"
}
action_2974() {
  exec ./game --level 2974 "$@"
}
action_2975() {
  exec ./game --level 2975 "$@"
}
action_2976() {
  exec ./game --level 2976 "$@"
}
action_2977() {
  exec ./game --level 2977 "$@"
}
action_2978() {
  exec ./game --level 2978 "$@"
}
action_2979() {
  exec ./game --level 2979 "$@"
}
action_2980() {
  exec ./game --level 2980 "$@"
}
action_2981() {
  exec ./game --level 2981 "$@"
}
action_2982() {
  exec ./game --level 2982 "$@"
}
action_2983() {
  exec ./game --level 2983 "$@"
}
action_2984() {
  exec ./game --level 2984 "$@"
}
action_2985() {
  exec ./game --level 2985 "$@"
}
action_2986() {
  exec ./game --level 2986 "$@"
}
action_2987() {
  exec ./game --level 2987 "$@"
}
action_2988() {
  exec ./game --level 2988 "$@"
}
action_2989() {
  exec ./game --level 2989 "$@"
}
action_2990() {
  exec ./game --level 2990 "$@"
}
action_2991() {
  exec ./game --level 2991 "$@"
}
action_2992() {
  exec ./game --level 2992 "$@"
}
action_2993() {
  exec ./game --level 2993 "$@"
}
action_2994() {
  exec ./game --level 2994 "$@"
}
action_2995() {
  exec ./game --level 2995 "$@"
}
action_2996() {
  exec ./game --level 2996 "$@"
}
action_2997() {
  exec ./game --level 2997 "$@"
}
action_2998() {
  exec ./game --level 2998 "$@"
}
action_2999() {
  exec ./game --level 2999 "$@"
}
cmd=action_${1:-0000}
shift
"$cmd" "$@"
