#pragma once
// Stand-in for the AAX SDK's effect editor interface: the part of an editor object that the host holds.

#include <cstdint>

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IACFUnknown.h"
#include "platform/aax/CACFUnknown.h"

class AAX_IEffectParameters;

// The view that the host gives an editor: its native parent window (null when the host has none).
struct AAX_ViewContainer
{
  void* mNativeParent = nullptr;
};

// Reference counted like the effect parameters: the release that reaches 0 deletes the object. All
// calls come on the host's editor thread.
class AAX_IEffectGUI : public IACFUnknown, public CACFUnknown
{
public:
  uint32_t AddRef() override { return InternalAddRef(); }
  uint32_t Release() override { return InternalRelease(); }

  // Binds the editor object to the instance whose editor it shows; the host keeps the instance alive
  // until Uninitialize.
  virtual AAX_Result Initialize(AAX_IEffectParameters* effectParameters) = 0;
  virtual AAX_Result Uninitialize() = 0;
  // A view opens the editor in it; null closes the editor.
  virtual AAX_Result SetViewContainer(AAX_ViewContainer* viewContainer) = 0;
  // The open editor's size in pixels of its window.
  virtual AAX_Result GetViewSize(int32_t* widthPx, int32_t* heightPx) const = 0;
};
