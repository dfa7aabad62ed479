/*
 * Checks how HTTP body encodings are named and decoded. Bodies are compressed with zlib in the
 * test itself, then fed to a decoder in pieces, and the outcome has two separate parts: whether
 * every piece was accepted, and whether the stream came to its end. A body cut short is accepted
 * but not finished, while damaged data or an unknown encoding is refused by the feeding itself.
 */
#include "platform/content_decoding.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace {

using platform::ContentDecoder;
using platform::ContentEncoding;

// windowBits as deflateInit2 takes them: 15 zlib, -15 bare deflate, 31 gzip.
std::string Compress(const std::string& text, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the most this stream can need, so the single deflate call with Z_FINISH
    // completes without a loop; the resize below trims the unused rest.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    // zlib declares its input pointer non-const but does not write through it, so casting const
    // away is harmless.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct Decoded {
    bool fed = true;
    bool finished = false;
    std::string text;
};

// Feeds the body in pieces of the given size, as a transfer hands it over.
Decoded Decode(ContentEncoding encoding, const std::string& body, size_t piece)
{
    ContentDecoder decoder(encoding);
    Decoded decoded;
    // Stops at the first refused piece. An empty body never enters the loop, so its result rests
    // on Finished alone.
    for (size_t at = 0; at < body.size() && decoded.fed; at += piece) {
        decoded.fed = decoder.Feed(body.data() + at, std::min(piece, body.size() - at), [&](const char* data, size_t size) {
            decoded.text.append(data, size);
            return true;
        });
    }
    decoded.finished = decoder.Finished();
    return decoded;
}

TEST(ContentDecoding, NamesTheEncodingsOfTheHeader)
{
    EXPECT_EQ(platform::ContentEncodingNamed(""), ContentEncoding::Identity);
    EXPECT_EQ(platform::ContentEncodingNamed("Identity"), ContentEncoding::Identity);
    EXPECT_EQ(platform::ContentEncodingNamed(" GZIP "), ContentEncoding::Gzip);
    EXPECT_EQ(platform::ContentEncodingNamed("x-gzip"), ContentEncoding::Gzip);
    EXPECT_EQ(platform::ContentEncodingNamed("deflate"), ContentEncoding::Deflate);
    EXPECT_EQ(platform::ContentEncodingNamed("br"), ContentEncoding::Unknown);
    // A list of encodings counts as unknown even though its first entry could be decoded.
    EXPECT_EQ(platform::ContentEncodingNamed("gzip, br"), ContentEncoding::Unknown);
}

TEST(ContentDecoding, WholeStreamsFinishAndCutOnesDoNot)
{
    std::string text;
    // The numbers jump about (0, 919, 838, ...) but repeat every 1000 lines, which gives 44450
    // bytes that still compress well.
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + "\n";
    const std::string gzip = Compress(text, 31);
    const std::string zlib = Compress(text, 15);
    const std::string bare = Compress(text, -15);
    struct Case {
        const char* name;
        ContentEncoding encoding;
        std::string body;
        bool finished;
        std::string text;  // what a whole stream gives; a cut one gives a beginning of it
    };
    // Dropping the last 8 bytes of a gzip body removes its checksum and length: the text is all
    // there, yet the stream must not count as finished. One byte of zlib is half of its two-byte
    // header.
    const Case cases[] = {
        {"gzip", ContentEncoding::Gzip, gzip, true, text},
        {"two gzip members", ContentEncoding::Gzip, gzip + Compress("more", 31), true, text + "more"},
        {"zlib deflate", ContentEncoding::Deflate, zlib, true, text},
        {"bare deflate", ContentEncoding::Deflate, bare, true, text},
        {"identity", ContentEncoding::Identity, text, true, text},
        {"empty gzip body", ContentEncoding::Gzip, "", true, ""},
        {"gzip without its trailer", ContentEncoding::Gzip, gzip.substr(0, gzip.size() - 8), false, text},
        {"gzip cut in the middle", ContentEncoding::Gzip, gzip.substr(0, gzip.size() / 2), false, text},
        {"zlib cut in the middle", ContentEncoding::Deflate, zlib.substr(0, zlib.size() / 2), false, text},
        {"one byte of deflate", ContentEncoding::Deflate, zlib.substr(0, 1), false, text},
    };
    for (const Case& c : cases) {
        // Single bytes split headers and trailers at every possible place; 65536 is more than any
        // body here, so that run feeds each one whole.
        for (size_t piece : {size_t{1}, size_t{65536}}) {
            const Decoded decoded = Decode(c.encoding, c.body, piece);
            EXPECT_TRUE(decoded.fed) << c.name;
            EXPECT_EQ(decoded.finished, c.finished) << c.name << ", pieces of " << piece;
            if (c.finished)
                EXPECT_EQ(decoded.text, c.text) << c.name;
            else
                EXPECT_EQ(c.text.compare(0, decoded.text.size(), decoded.text), 0) << c.name;
        }
    }
}

TEST(ContentDecoding, DamagedDataAndUnknownEncodingsFail)
{
    std::string gzip = Compress("some text that is long enough to be damaged in the middle", 31);
    // Flips four bits of the middle byte. The cast is needed because the exclusive or yields an
    // int.
    gzip[gzip.size() / 2] = static_cast<char>(gzip[gzip.size() / 2] ^ 0x55);
    // Bytes after the end of a deflate stream are an error, unlike a second gzip member, which is
    // decoded as a continuation.
    for (const auto& [encoding, body] : {std::pair{ContentEncoding::Gzip, gzip},
                                         std::pair{ContentEncoding::Gzip, std::string("not gzip at all")},
                                         std::pair{ContentEncoding::Deflate, Compress("x", 15) + "trailing"},
                                         std::pair{ContentEncoding::Unknown, std::string("x")}}) {
        const Decoded decoded = Decode(encoding, body, 65536);
        EXPECT_FALSE(decoded.fed) << body;
        EXPECT_FALSE(decoded.finished) << body;
    }
}

}  // namespace
