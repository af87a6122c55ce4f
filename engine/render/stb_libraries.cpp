// The stb libraries the engine uses, compiled once for every module that includes their
// headers: image decoding (PNG from memory) and PNG writing (screenshots). The font is baked at
// build time (tools/font_bake.cpp), so no TrueType code runs in the game.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
// stb's own code is not written to our warnings.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
