#pragma once
// Stand-in for the AAX property map interface; the host implements it.

#include "platform/aax/AAX.h"

class AAX_IPropertyMap
{
public:
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;

protected:
  ~AAX_IPropertyMap() = default;
};
