/* The stb implementations of the Windows build, compiled into its binaries: Debian has no libstb for
   MinGW-w64 (the Linux build links Debian's libstb, built from the same headers). */
#if defined(_WIN32)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
#endif
