// Stand-in for the framework's image lookup: strips found among a module's "PNG" resources by the
// scale they are drawn at, decoded once per name and scale.
#include "platform/iplug/igraphics/BitmapResources.h"

#include "platform/win/WinResources.h"

#include <cmath>

namespace iplug::igraphics
{
int ResolveTargetScale(int targetScale, float screenScale)
{
  // An explicit target scale is used as it is, without the 16 cap.
  if (targetScale > 0) return targetScale;
  // NaN or a screen scale below 1 gives 1; otherwise the scale is rounded up and capped at 16, so
  // 1.25 gives 2 and 2.0 stays 2.
  if (!(screenScale >= 1.f)) return 1;
  if (screenScale >= 16.f) return 16;
  return int(std::ceil(screenScale));
}

std::vector<int> BitmapScalesToTry(int resolvedTargetScale)
{
  // A resolved target of 2 gives {2, 3, 1}, and a target of 4 gives {4, 3, 2, 1}.
  std::vector<int> scales{resolvedTargetScale};
  for (int scale : {3, 2, 1})
  {
    if (scale != resolvedTargetScale) scales.push_back(scale);
  }
  return scales;
}

std::string ResourceName(std::string fileName)
{
  // Only ASCII a to z are raised; digits, '@', '.' and non-ASCII bytes are left as they are.
  for (char& c : fileName)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return fileName;
}

std::string BitmapResourceName(const std::string& fileName, int scale)
{
  if (scale <= 1) return ResourceName(fileName);
  const size_t dot = fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
  return ResourceName(stem + "@" + std::to_string(scale) + "x" + extension);
}

IBitmap BitmapResourceCache::Load(HINSTANCE module, const std::string& fileName, int nFrames,
                                  bool framesAreHorizontal, int targetScale, float screenScale)
{
  const int resolved = ResolveTargetScale(targetScale, screenScale);
  // The key is the requested name and the resolved scale, not the scale actually found, so a
  // scale-1 fallback for a target of 2 is cached under 2.
  const auto key = std::make_pair(fileName, resolved);
  if (const auto cached = mImages.find(key); cached != mImages.end())
    return IBitmap(cached->second, nFrames, framesAreHorizontal);

  for (int scale : BitmapScalesToTry(resolved))
  {
    WinResourceData resource;
    if (!FindModuleResource(module, BitmapResourceName(fileName, scale).c_str(), "PNG", resource)) continue;
    std::shared_ptr<const APIBitmap> image = APIBitmap::Decode(resource.data, resource.size, scale);
    // Every decode attempt is counted, including one that fails.
    ++mDecodeCount;
    // A resource that exists but does not decode falls through to the next scale.
    if (!image) continue;
    mImages.emplace(key, image);
    return IBitmap(std::move(image), nFrames, framesAreHorizontal);
  }
  // Nothing is cached on failure, so the next Load with the same name searches the resources
  // again.
  return IBitmap();
}
} // namespace iplug::igraphics
