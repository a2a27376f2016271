#pragma once

// Second-order low-pass in single precision whose magnitude matches its continuous-time prototype
// 1 / (1 + s/(Q wc) + s^2/wc^2) at 0 Hz, at two derived frequencies and at half the sample rate.
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) (letters opposite to Biquad).
//
// No constructor: the owner runs Reset and Design before the first Process. Design has no guard for
// corners near or above half the sample rate; HighestSoundCornerHz finds a corner that designs a
// stable low-pass. One thread at a time uses a record (the audio thread in the plug-in).
struct MatchedLowpass
{
  float x1;
  float x2;
  float y1;
  float y2;
  float b0;
  float b1;
  float b2;
  float a1;
  float a2;

  // cornerHz, q and sampleRateHz all single precision. Leaves the state alone.
  void Design(float cornerHz, float q, float sampleRateHz) noexcept;

  // Clears the state; the coefficients stay.
  void Reset() noexcept
  {
    x1 = 0.0f;
    x2 = 0.0f;
    y1 = 0.0f;
    y2 = 0.0f;
  }

  float Process(float x) noexcept
  {
    float y = x * b0 + x1 * b1 + x2 * b2 - y1 * a1 - y2 * a2;
    // Subnormal results and exactly +-2^-126 become +0; the constant lies just above 2^-126.
    const double wide = y;
    if ((wide > 0.0 && wide < 1.175494351e-38) || (wide < 0.0 && wide > -1.175494351e-38)) y = 0.0f;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// True when Design(cornerHz, q, sampleRateHz) yields finite coefficients of a strictly stable
// filter with its corner below half the sample rate.
bool IsSoundMatchedLowpass(float cornerHz, float q, float sampleRateHz) noexcept;

// cornerHz itself when its design is sound; otherwise the highest single-precision corner between
// a sixteenth of the sample rate and cornerHz whose design is sound; 0 when there is none.
// Costs up to about 35 designs.
float HighestSoundCornerHz(float cornerHz, float q, float sampleRateHz) noexcept;
