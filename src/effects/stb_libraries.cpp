// The one compiled copy of the stb image readers in the program (the writer lives in the
// platform layer, which writes PNG pictures too). stb_image and
// stb_image_resize take every byte through the image memory budget; other files include the
// stb headers for the declarations only.
#include "effects/image_budget.hpp"

#define STBI_MALLOC(bytes) BudgetedAlloc(bytes)
#define STBI_REALLOC(block, bytes) BudgetedRealloc(block, bytes)
#define STBI_FREE(block) BudgetedFree(block)
// Radiance HDR, Softimage PIC and PNM pictures are not accepted as images.
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBIR_MALLOC(bytes, context) ((void)(context), BudgetedAlloc(bytes))
#define STBIR_FREE(block, context) ((void)(context), BudgetedFree(block))

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop
