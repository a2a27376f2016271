// Stand-in for the framework's image lookup: strips found among a module's "PNG" resources by the
// scale they are drawn at, decoded once per name and scale.
#pragma once

#include "platform/iplug/igraphics/APIBitmap.h"
#include "platform/win/Windows.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace iplug::igraphics
{
// The scale a lookup starts at: a target scale of 0 means the screen's scale rounded up (at least 1).
int ResolveTargetScale(int targetScale, float screenScale);

// The scales tried for a resolved target scale: the target first, then 3, 2 and 1, each once.
std::vector<int> BitmapScalesToTry(int resolvedTargetScale);

// A file name as the module's resources are named: in upper case.
std::string ResourceName(std::string fileName);

// The resource name of `fileName` at a scale: the name itself at scale 1, above 1 the name without its
// extension, "@<scale>x" and the extension ("BG.png" at 2: "BG@2x.png"); all in upper case.
std::string BitmapResourceName(const std::string& fileName, int scale);

// The images of one graphics context, keyed by the file name asked for and the resolved target scale.
class BitmapResourceCache
{
public:
  // The strip of `fileName` cut into nFrames, from `module`'s "PNG" resources (a null module means the
  // host executable): from the cache, else the first scale in BitmapScalesToTry whose resource exists
  // and decodes. An invalid IBitmap when none does.
  IBitmap Load(HINSTANCE module, const std::string& fileName, int nFrames, bool framesAreHorizontal,
               int targetScale, float screenScale);

  // How many images this cache has decoded.
  int DecodeCount() const { return mDecodeCount; }
  void Clear() { mImages.clear(); }

private:
  std::map<std::pair<std::string, int>, std::shared_ptr<const APIBitmap>> mImages;
  int mDecodeCount = 0;
};
} // namespace iplug::igraphics
