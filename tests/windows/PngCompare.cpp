// tulvo-png-compare A.png B.png: compares two pictures pixel by pixel, decoded to 8-bit RGBA (the
// files' bytes may differ: the encoders do). Prints how many pixels differ; exit code 0 when the
// sizes agree and no pixel differs, 1 otherwise, 2 when a file cannot be decoded.
#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
struct Picture
{
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels{nullptr, stbi_image_free};
  int width = 0;
  int height = 0;
};

bool Load(const char* path, Picture& picture)
{
  int channels = 0;
  picture.pixels.reset(stbi_load(path, &picture.width, &picture.height, &channels, 4));
  if (picture.pixels) return true;
  std::fprintf(stderr, "tulvo-png-compare: %s: %s\n", path, stbi_failure_reason());
  return false;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: tulvo-png-compare A.png B.png\n");
    return 2;
  }
  Picture a, b;
  if (!Load(argv[1], a) || !Load(argv[2], b)) return 2;
  if (a.width != b.width || a.height != b.height)
  {
    std::printf("sizes differ: %d x %d against %d x %d\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  const long long pixels = (long long)a.width * a.height;
  long long differing = 0;
  for (long long i = 0; i < pixels; ++i)
    if (std::memcmp(a.pixels.get() + i * 4, b.pixels.get() + i * 4, 4) != 0) ++differing;
  std::printf("%lld of %lld pixels differ (%d x %d)\n", differing, pixels, a.width, a.height);
  return differing == 0 ? 0 : 1;
}
