// tulvo-artwork: draws the editor's background and image strips at double resolution.
//
//   tulvo-artwork OUTPUT_FOLDER [ROBOTO_REGULAR_TTF]
//
// Writes BG@2x.png, BY@2x.png, BKNOB@2x.png, SKNOB@2x.png, OVER@2x.png and DRV@2x.png. Strips stack
// their frames top to bottom, the parameter's minimum at the top. Drawing is in editor units (the
// unscaled 136 x 640 editor) on a surface scaled by 2. The output depends only on this source and the
// font: the brushed-metal grain comes from a fixed-seed generator.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kPixelsPerUnit = 2;
constexpr double kEditorWidth = 136.0;
constexpr double kEditorHeight = 640.0;

// Pointer travel of every knob: 300 degrees, the minimum at 210 degrees clockwise from the top.
constexpr double kSweepDegrees = 300.0;
constexpr double kStartDegrees = -150.0;

struct Rect
{
  double l, t, r, b;
  double W() const { return r - l; }
  double H() const { return b - t; }
  double MW() const { return 0.5 * (l + r); }
  double MH() const { return 0.5 * (t + b); }
};

struct Rgb
{
  double r, g, b;
};

// The palette: a dark anodised panel, cream print, warm amber lights.
constexpr Rgb kPanelTop{0.170, 0.168, 0.165};
constexpr Rgb kPanelBottom{0.105, 0.104, 0.103};
constexpr Rgb kPrint{0.905, 0.870, 0.800};
constexpr Rgb kPrintDim{0.640, 0.610, 0.560};
constexpr Rgb kAmber{1.000, 0.640, 0.180};
constexpr Rgb kRed{1.000, 0.230, 0.160};
constexpr Rgb kSilver{0.780, 0.780, 0.770};
constexpr Rgb kBronze{0.700, 0.540, 0.340};

// The controls' rectangles in editor units, where the editor's layout puts them.
constexpr Rect kBypassRect{82, 614, 122, 638};
constexpr Rect kLowGainRect{16, 479, 120, 583};
constexpr Rect kHighGainRect{16, 343, 120, 447};
constexpr Rect kPresenceFreqRect{16, 201, 120, 305};
constexpr Rect kPresenceGainRect{16, 64, 120, 168};
constexpr Rect kOversampleRect{8, 12, 32, 36};
constexpr Rect kDriveRect{7, 608, 32, 633};
constexpr Rect kCornerRect{117, 621, 135, 639};

// Big knob geometry, relative to the knob's centre, in editor units.
constexpr double kKnobBodyRadius = 25.0;
constexpr double kKnobSkirtRadius = 28.5;
constexpr double kTickInnerRadius = 31.5;
constexpr double kTickOuterRadius = 35.0;
constexpr double kNumberRadius = 43.0;

// The drive knob's lit arc, relative to its centre: inside the printed marks at radius 12.
constexpr double kDriveArcRadius = 10.9;

struct KnobScale
{
  const char* label;
  const char* unit;
  Rect rect;
  std::vector<const char*> numbers; // one per step, minimum first
  Rgb cap;
};

const std::vector<KnobScale>& KnobScales()
{
  static const std::vector<KnobScale> scales{
      {"PRESENCE GAIN", "dB", kPresenceGainRect, {"0", "2", "4", "6", "8"}, kBronze},
      {"PRESENCE FREQ", "kHz", kPresenceFreqRect, {"0.7", "1", "1.4", "2", "3"}, kBronze},
      {"HIGH GAIN",
       "dB",
       kHighGainRect,
       {"-15", "-12", "-9", "-6", "-3", "0", "3", "6", "9", "12", "15"},
       kSilver},
      {"LOW GAIN",
       "dB",
       kLowGainRect,
       {"-15", "-12", "-9", "-6", "-3", "0", "3", "6", "9", "12", "15"},
       kSilver},
  };
  return scales;
}

// Angle in radians, clockwise from the top, for a normalised value.
double PointerAngle(double normalized)
{
  return (kStartDegrees + kSweepDegrees * normalized) * kPi / 180.0;
}
double PointX(double angle, double radius)
{
  return std::sin(angle) * radius;
}
double PointY(double angle, double radius)
{
  return -std::cos(angle) * radius;
}

void SetRgb(cairo_t* cr, const Rgb& c, double alpha = 1.0)
{
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& c, double f)
{
  return {c.r * f, c.g * f, c.b * f};
}

// A small fixed-seed generator, so every run writes the same pixels.
struct Grain
{
  uint32_t state = 0x2545F491u;
  double Next()
  {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state) / 4294967296.0;
  }
};

struct Font
{
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;

  bool Open(const char* path)
  {
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path, 0, &face) != 0) return false;
    cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    return cairo_font_face_status(cairoFace) == CAIRO_STATUS_SUCCESS;
  }
  ~Font()
  {
    if (cairoFace) cairo_font_face_destroy(cairoFace);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

const Font* gFont = nullptr;

// The legends' size: Roboto's capitals are 0.711 of it, so 6.1 units (pixels at scale 1) tall;
// narrowed to fit beside the controls.
constexpr double kLegendSize = 8.6;
constexpr double kLegendNarrowing = 0.82;
constexpr double kLegendTracking = 0.3;

// The face at `size`, its glyphs `narrowing` times as wide.
void SetFont(cairo_t* cr, double size, double narrowing)
{
  cairo_set_font_face(cr, gFont->cairoFace);
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, size * narrowing, size);
  cairo_set_font_matrix(cr, &matrix);
}

double TextWidth(cairo_t* cr, const char* text, double size, double tracking, double narrowing = 1.0)
{
  SetFont(cr, size, narrowing);
  double width = 0.0;
  const std::string s(text);
  for (size_t i = 0; i < s.size();)
  {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
      ++n;
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.substr(i, n).c_str(), &e);
    width += e.x_advance + (i + n < s.size() ? tracking : 0.0);
    i += n;
  }
  return width;
}

// Text centred horizontally on cx with its baseline at y; `tracking` adds space between letters,
// `weight` thickens the strokes (Roboto Regular is the only face used) and `narrowing` scales the
// glyphs' width.
void Text(cairo_t* cr, const char* text, double cx, double y, double size, const Rgb& color, double alpha,
          double tracking = 0.0, double weight = 0.0, double narrowing = 1.0)
{
  cairo_save(cr);
  double x = cx - 0.5 * TextWidth(cr, text, size, tracking, narrowing);
  const std::string s(text);
  cairo_new_path(cr);
  for (size_t i = 0; i < s.size();)
  {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
      ++n;
    const std::string glyph = s.substr(i, n);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, glyph.c_str());
    cairo_text_extents_t e;
    cairo_text_extents(cr, glyph.c_str(), &e);
    x += e.x_advance + tracking;
    i += n;
  }
  SetRgb(cr, color, alpha);
  if (weight > 0.0)
  {
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, weight);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  else
    cairo_fill(cr);
  cairo_restore(cr);
}

// Print on the panel: a dark shadow below-right, then the ink.
void PanelText(cairo_t* cr, const char* text, double cx, double y, double size, const Rgb& color,
               double tracking = 0.0, double weight = 0.0, double narrowing = 1.0)
{
  Text(cr, text, cx + 0.25, y + 0.45, size, {0, 0, 0}, 0.55, tracking, weight, narrowing);
  Text(cr, text, cx, y, size, color, 1.0, tracking, weight, narrowing);
}

// A legend starting at x (left edge) with its baseline at y.
void Legend(cairo_t* cr, const char* text, double x, double y, double tracking = kLegendTracking)
{
  const double w = TextWidth(cr, text, kLegendSize, tracking, kLegendNarrowing);
  PanelText(cr, text, x + 0.5 * w, y, kLegendSize, kPrintDim, tracking, 0.0, kLegendNarrowing);
}

// A legend centred on cx with its baseline at y.
void CentredLegend(cairo_t* cr, const char* text, double cx, double y)
{
  PanelText(cr, text, cx, y, kLegendSize, kPrintDim, kLegendTracking, 0.0, kLegendNarrowing);
}

void Circle(cairo_t* cr, double x, double y, double r)
{
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0.0, 2.0 * kPi);
}

void RoundRect(cairo_t* cr, const Rect& rc, double r)
{
  cairo_new_sub_path(cr);
  cairo_arc(cr, rc.r - r, rc.t + r, r, -0.5 * kPi, 0.0);
  cairo_arc(cr, rc.r - r, rc.b - r, r, 0.0, 0.5 * kPi);
  cairo_arc(cr, rc.l + r, rc.b - r, r, 0.5 * kPi, kPi);
  cairo_arc(cr, rc.l + r, rc.t + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// A soft shadow: concentric circles of falling opacity.
void SoftShadow(cairo_t* cr, double x, double y, double radius, double spread, double alpha)
{
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, radius - spread * 0.5, x, y, radius + spread);
  cairo_pattern_add_color_stop_rgba(p, 0.0, 0, 0, 0, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1.0, 0, 0, 0, 0.0);
  cairo_set_source(cr, p);
  Circle(cr, x, y, radius + spread);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void SoftRectShadow(cairo_t* cr, const Rect& rc, double radius, double spread, double alpha)
{
  const int steps = 8;
  for (int i = steps; i >= 1; --i)
  {
    const double grow = spread * double(i) / steps;
    RoundRect(cr, {rc.l - grow, rc.t - grow, rc.r + grow, rc.b + grow}, radius + grow);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha / steps);
    cairo_fill(cr);
  }
}

struct Surface
{
  cairo_surface_t* surface;
  cairo_t* cr;

  Surface(int widthPx, int heightPx)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPx, heightPx)), cr(cairo_create(surface))
  {
    cairo_scale(cr, kPixelsPerUnit, kPixelsPerUnit);
  }
  ~Surface()
  {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  bool Write(const std::string& path)
  {
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
      std::fprintf(stderr, "tulvo-artwork: cannot write %s: %s\n", path.c_str(),
                   cairo_status_to_string(status));
    return status == CAIRO_STATUS_SUCCESS;
  }
};

// ---- Background ---------------------------------------------------------------------------------

void DrawPanel(cairo_t* cr)
{
  cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, kEditorHeight);
  cairo_pattern_add_color_stop_rgb(base, 0.0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
  cairo_pattern_add_color_stop_rgb(base, 1.0, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
  cairo_set_source(cr, base);
  cairo_paint(cr);
  cairo_pattern_destroy(base);

  // Brushing: thin horizontal streaks of random length and brightness, one pixel high.
  Grain grain;
  cairo_save(cr);
  cairo_set_line_width(cr, 0.5);
  for (int row = 0; row < int(kEditorHeight) * kPixelsPerUnit; ++row)
  {
    const double y = (row + 0.5) / kPixelsPerUnit;
    double x = -grain.Next() * 40.0;
    while (x < kEditorWidth)
    {
      const double length = 8.0 + grain.Next() * 60.0;
      const double v = grain.Next();
      if (v < 0.5)
        cairo_set_source_rgba(cr, 1, 1, 1, 0.012 + 0.02 * v);
      else
        cairo_set_source_rgba(cr, 0, 0, 0, 0.03 + 0.05 * (v - 0.5));
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + length, y);
      cairo_stroke(cr);
      x += length;
    }
  }
  cairo_restore(cr);

  // A light from above: a faint sheen on the upper half and darker edges.
  cairo_pattern_t* sheen =
      cairo_pattern_create_radial(kEditorWidth * 0.35, -60, 20, kEditorWidth * 0.5, 120, 420);
  cairo_pattern_add_color_stop_rgba(sheen, 0.0, 1, 1, 1, 0.07);
  cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1, 1, 1, 0.0);
  cairo_set_source(cr, sheen);
  cairo_paint(cr);
  cairo_pattern_destroy(sheen);

  cairo_pattern_t* edges = cairo_pattern_create_linear(0, 0, kEditorWidth, 0);
  cairo_pattern_add_color_stop_rgba(edges, 0.0, 0, 0, 0, 0.35);
  cairo_pattern_add_color_stop_rgba(edges, 0.08, 0, 0, 0, 0.0);
  cairo_pattern_add_color_stop_rgba(edges, 0.92, 0, 0, 0, 0.0);
  cairo_pattern_add_color_stop_rgba(edges, 1.0, 0, 0, 0, 0.35);
  cairo_set_source(cr, edges);
  cairo_paint(cr);
  cairo_pattern_destroy(edges);

  // Bevelled rim: a light top-left edge and a dark bottom-right edge.
  cairo_set_line_width(cr, 0.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
  cairo_move_to(cr, 0.25, kEditorHeight);
  cairo_line_to(cr, 0.25, 0.25);
  cairo_line_to(cr, kEditorWidth, 0.25);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_move_to(cr, kEditorWidth - 0.25, 0);
  cairo_line_to(cr, kEditorWidth - 0.25, kEditorHeight - 0.25);
  cairo_line_to(cr, 0, kEditorHeight - 0.25);
  cairo_stroke(cr);
}

// An engraved line: dark groove with a light lower lip.
void Groove(cairo_t* cr, double x0, double x1, double y)
{
  cairo_set_line_width(cr, 0.5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_move_to(cr, x0, y);
  cairo_line_to(cr, x1, y);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
  cairo_move_to(cr, x0, y + 0.5);
  cairo_line_to(cr, x1, y + 0.5);
  cairo_stroke(cr);
}

void DrawHeader(cairo_t* cr)
{
  const double cx = 0.5 * (40.0 + kEditorWidth - 6.0);
  PanelText(cr, "Tulvo", cx, 33.0, 25.0, kPrint, 0.3, 0.35);
  PanelText(cr, "Tarn Hollow", cx, 46.0, 7.0, kAmber, 0.55, 0.05);
  // Wider than its switch: it starts at the switch's left edge.
  Legend(cr, "OVERSAMPLE", kOversampleRect.l, 46.5);
  Groove(cr, 6.0, kEditorWidth - 6.0, 54.5);
}

// The printed scale around a big knob: numbers at each step and the control's name below.
void DrawKnobScale(cairo_t* cr, const KnobScale& scale)
{
  const double cx = scale.rect.MW();
  const double cy = scale.rect.MH();

  // A recessed well under the knob.
  cairo_pattern_t* well =
      cairo_pattern_create_radial(cx, cy, kKnobSkirtRadius, cx, cy, kTickOuterRadius + 3.0);
  cairo_pattern_add_color_stop_rgba(well, 0.0, 0, 0, 0, 0.42);
  cairo_pattern_add_color_stop_rgba(well, 1.0, 0, 0, 0, 0.0);
  cairo_set_source(cr, well);
  Circle(cr, cx, cy, kTickOuterRadius + 3.0);
  cairo_fill(cr);
  cairo_pattern_destroy(well);

  const size_t steps = scale.numbers.size();
  for (size_t i = 0; i < steps; ++i)
  {
    const double a = PointerAngle(double(i) / double(steps - 1));
    const double size = 6.0;
    // Centre the number's box on the radius; the baseline sits a third of the size below that point.
    const double x = cx + PointX(a, kNumberRadius);
    const double y = cy + PointY(a, kNumberRadius) + 0.36 * size;
    const bool centre = std::string(scale.numbers[i]) == "0" && steps == 11;
    PanelText(cr, scale.numbers[i], x, y, size, centre ? kPrint : kPrintDim, 0.0, centre ? 0.12 : 0.0);
  }
  // Below the knob's shadow, between the lowest numbers.
  CentredLegend(cr, scale.unit, cx, cy + 44.5);
  PanelText(cr, scale.label, cx, scale.rect.b + 10.5, kLegendSize, kPrint, 0.55, 0.06, kLegendNarrowing);
}

void DrawSmallControls(cairo_t* cr)
{
  // Drive: a dotted ring of 11 marks around the small knob, the centre mark brighter.
  const double cx = kDriveRect.MW();
  const double cy = kDriveRect.MH();
  SoftShadow(cr, cx, cy + 0.8, 10.0, 2.5, 0.45);
  for (int i = 0; i <= 10; ++i)
  {
    const double a = PointerAngle(i / 10.0);
    Circle(cr, cx + PointX(a, 12.0), cy + PointY(a, 12.0), i == 5 ? 0.55 : 0.4);
    SetRgb(cr, i == 5 || i == 0 || i == 10 ? kPrint : kPrintDim, 0.9);
    cairo_fill(cr);
  }
  // The name and range between the knob's marks and the bypass button.
  const double textLeft = kDriveRect.r + 3.0;
  const double nameWidth = TextWidth(cr, "DRIVE", kLegendSize, 0.55, kLegendNarrowing);
  PanelText(cr, "DRIVE", textLeft + 0.5 * nameWidth, 619.0, kLegendSize, kPrint, 0.55, 0.06,
            kLegendNarrowing);
  Legend(cr, "-24 \xE2\x80\x93 +24 dB", textLeft, 630.5, 0.0);

  // Bypass: the name above the button, and a recess for the button.
  CentredLegend(cr, "BYPASS", kBypassRect.MW(), 611.0);
  SoftRectShadow(cr, kBypassRect, 4.0, 1.6, 0.5);
  SoftRectShadow(cr, kOversampleRect, 4.0, 1.6, 0.5);

  // Grip lines in the corner that scales the editor.
  cairo_set_line_width(cr, 0.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i)
  {
    const double d = 3.0 + 2.6 * i;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_move_to(cr, kCornerRect.r - d, kCornerRect.b - 0.6);
    cairo_line_to(cr, kCornerRect.r - 0.6, kCornerRect.b - d);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.13);
    cairo_move_to(cr, kCornerRect.r - d + 0.6, kCornerRect.b - 0.6);
    cairo_line_to(cr, kCornerRect.r - 0.6, kCornerRect.b - d + 0.6);
    cairo_stroke(cr);
  }
}

void DrawBackground(cairo_t* cr)
{
  DrawPanel(cr);
  DrawHeader(cr);
  for (const KnobScale& scale : KnobScales())
    DrawKnobScale(cr, scale);
  Groove(cr, 6.0, kEditorWidth - 6.0, 601.0);
  DrawSmallControls(cr);
}

// ---- Knobs --------------------------------------------------------------------------------------

// A spun-metal cap: a base gradient lit from the top left with fine concentric rings.
void MetalCap(cairo_t* cr, double cx, double cy, double r, const Rgb& metal)
{
  cairo_pattern_t* base = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
  cairo_pattern_add_color_stop_rgb(base, 0.0, Mix(metal, {1, 1, 1}, 0.35).r, Mix(metal, {1, 1, 1}, 0.35).g,
                                   Mix(metal, {1, 1, 1}, 0.35).b);
  cairo_pattern_add_color_stop_rgb(base, 0.55, metal.r, metal.g, metal.b);
  cairo_pattern_add_color_stop_rgb(base, 1.0, Scale(metal, 0.45).r, Scale(metal, 0.45).g,
                                   Scale(metal, 0.45).b);
  cairo_set_source(cr, base);
  Circle(cr, cx, cy, r);
  cairo_fill(cr);
  cairo_pattern_destroy(base);

  Grain grain;
  cairo_set_line_width(cr, 0.25);
  for (double rr = 0.5; rr < r; rr += 0.5)
  {
    const double v = grain.Next();
    cairo_set_source_rgba(cr, v < 0.5 ? 1 : 0, v < 0.5 ? 1 : 0, v < 0.5 ? 1 : 0, 0.05 + 0.05 * grain.Next());
    Circle(cr, cx, cy, rr);
    cairo_stroke(cr);
  }

  // The spun sheen: two bright wedges across the cap, as a radial finish catches the light.
  for (double centre : {-0.75 * kPi, 0.25 * kPi})
  {
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r, centre - 0.25, centre + 0.25);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, centre < 0 ? 0.16 : 0.07);
    cairo_fill(cr);
  }

  cairo_set_line_width(cr, 0.4);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  Circle(cr, cx, cy, r);
  cairo_stroke(cr);
}

// A black knob body with a knurled rim, its grooves turning with the pointer.
void KnobBody(cairo_t* cr, double cx, double cy, double bodyR, double skirtR, double angle, int grooves)
{
  SoftShadow(cr, cx + 0.6, cy + 1.8, skirtR, skirtR * 0.22, 0.75);

  cairo_pattern_t* skirt = cairo_pattern_create_linear(cx, cy - skirtR, cx, cy + skirtR);
  cairo_pattern_add_color_stop_rgb(skirt, 0.0, 0.30, 0.30, 0.31);
  cairo_pattern_add_color_stop_rgb(skirt, 1.0, 0.06, 0.06, 0.065);
  cairo_set_source(cr, skirt);
  Circle(cr, cx, cy, skirtR);
  cairo_fill(cr);
  cairo_pattern_destroy(skirt);

  cairo_pattern_t* body =
      cairo_pattern_create_radial(cx - bodyR * 0.4, cy - bodyR * 0.5, bodyR * 0.1, cx, cy, bodyR);
  cairo_pattern_add_color_stop_rgb(body, 0.0, 0.23, 0.23, 0.235);
  cairo_pattern_add_color_stop_rgb(body, 1.0, 0.075, 0.075, 0.08);
  cairo_set_source(cr, body);
  Circle(cr, cx, cy, bodyR);
  cairo_fill(cr);
  cairo_pattern_destroy(body);

  cairo_set_line_width(cr, bodyR * 0.02);
  for (int i = 0; i < grooves; ++i)
  {
    const double a = angle + 2.0 * kPi * i / grooves;
    // Grooves facing the light read lighter.
    const double lit = 0.5 + 0.5 * std::cos(a + 0.6);
    cairo_set_source_rgba(cr, lit > 0.5 ? 1 : 0, lit > 0.5 ? 1 : 0, lit > 0.5 ? 1 : 0,
                          0.05 + 0.12 * std::abs(lit - 0.5));
    cairo_move_to(cr, cx + PointX(a, bodyR * 0.86), cy + PointY(a, bodyR * 0.86));
    cairo_line_to(cr, cx + PointX(a, bodyR * 0.995), cy + PointY(a, bodyR * 0.995));
    cairo_stroke(cr);
  }

  cairo_set_line_width(cr, bodyR * 0.025);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
  cairo_arc(cr, cx, cy, bodyR - bodyR * 0.02, -0.9 * kPi, -0.15 * kPi);
  cairo_stroke(cr);
}

// The pointer: a cream line on the cap with a lit dot on the skirt.
void Pointer(cairo_t* cr, double cx, double cy, double angle, double inner, double outer, double width,
             double dotRadius, double skirtMid)
{
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width + 0.6);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_move_to(cr, cx + PointX(angle, inner) + 0.2, cy + PointY(angle, inner) + 0.4);
  cairo_line_to(cr, cx + PointX(angle, outer) + 0.2, cy + PointY(angle, outer) + 0.4);
  cairo_stroke(cr);
  cairo_set_line_width(cr, width);
  SetRgb(cr, {0.16, 0.15, 0.14});
  cairo_move_to(cr, cx + PointX(angle, inner), cy + PointY(angle, inner));
  cairo_line_to(cr, cx + PointX(angle, outer), cy + PointY(angle, outer));
  cairo_stroke(cr);

  const double dx = cx + PointX(angle, skirtMid);
  const double dy = cy + PointY(angle, skirtMid);
  SoftShadow(cr, dx, dy, dotRadius, dotRadius * 1.6, 0.0);
  cairo_pattern_t* glow = cairo_pattern_create_radial(dx, dy, 0.0, dx, dy, dotRadius * 2.6);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, kAmber.r, kAmber.g, kAmber.b, 0.55);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, kAmber.r, kAmber.g, kAmber.b, 0.0);
  cairo_set_source(cr, glow);
  Circle(cr, dx, dy, dotRadius * 2.6);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  SetRgb(cr, Mix(kAmber, {1, 1, 1}, 0.35));
  Circle(cr, dx, dy, dotRadius);
  cairo_fill(cr);
}

// One frame of a stepped knob: tick marks for every step, the current one lit and those between it
// and the origin (the minimum, or the middle step for a knob centred on zero) half lit.
void DrawSteppedKnobFrame(cairo_t* cr, double cx, double cy, int step, int steps, const Rgb& cap,
                          bool fromCentre)
{
  const int origin = fromCentre ? steps / 2 : 0;
  const double angle = PointerAngle(double(step) / double(steps - 1));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < steps; ++i)
  {
    const double a = PointerAngle(double(i) / double(steps - 1));
    const double x0 = cx + PointX(a, kTickInnerRadius);
    const double y0 = cy + PointY(a, kTickInnerRadius);
    const double x1 = cx + PointX(a, kTickOuterRadius);
    const double y1 = cy + PointY(a, kTickOuterRadius);
    if (i == step)
    {
      cairo_set_line_width(cr, 3.2);
      cairo_set_source_rgba(cr, kAmber.r, kAmber.g, kAmber.b, 0.28);
      cairo_move_to(cr, x0, y0);
      cairo_line_to(cr, x1, y1);
      cairo_stroke(cr);
      cairo_set_line_width(cr, 1.3);
      SetRgb(cr, Mix(kAmber, {1, 1, 1}, 0.25));
    }
    else
    {
      cairo_set_line_width(cr, 1.0);
      const bool lit = (i >= origin && i <= step) || (i <= origin && i >= step);
      SetRgb(cr, lit ? Mix(kAmber, kPrintDim, 0.55) : kPrintDim, 0.75);
    }
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
  }

  KnobBody(cr, cx, cy, kKnobBodyRadius, kKnobSkirtRadius, angle, 48);
  MetalCap(cr, cx, cy, 17.5, cap);
  Pointer(cr, cx, cy, angle, 5.5, 16.0, 1.6, 1.0, 21.2);
}

bool WriteSteppedKnob(const std::string& path, int steps, const Rgb& cap, bool fromCentre)
{
  const int framePx = 104 * kPixelsPerUnit;
  Surface s(framePx, framePx * steps);
  for (int i = 0; i < steps; ++i)
    DrawSteppedKnobFrame(s.cr, 52.0, 52.0 + 104.0 * i, i, steps, cap, fromCentre);
  return s.Write(path);
}

bool WriteDriveKnob(const std::string& path)
{
  constexpr int kFrames = 101;
  const double frameUnits = 25.0;
  Surface s(int(frameUnits) * kPixelsPerUnit, int(frameUnits) * kPixelsPerUnit * kFrames);
  for (int i = 0; i < kFrames; ++i)
  {
    const double cx = 12.5;
    const double cy = 12.5 + frameUnits * i;
    const double angle = PointerAngle(i / double(kFrames - 1));
    cairo_save(s.cr);
    cairo_rectangle(s.cr, 0, frameUnits * i, frameUnits, frameUnits);
    cairo_clip(s.cr);
    KnobBody(s.cr, cx, cy, 8.0, 9.4, angle, 24);
    // The drive lit from 0 dB at the top towards the value, inside the printed marks.
    if (i != kFrames / 2)
    {
      const double top = PointerAngle(0.5);
      cairo_new_path(s.cr);
      if (angle > top)
        cairo_arc(s.cr, cx, cy, kDriveArcRadius, top - 0.5 * kPi, angle - 0.5 * kPi);
      else
        cairo_arc(s.cr, cx, cy, kDriveArcRadius, angle - 0.5 * kPi, top - 0.5 * kPi);
      cairo_set_line_width(s.cr, 0.9);
      cairo_set_line_cap(s.cr, CAIRO_LINE_CAP_ROUND);
      SetRgb(s.cr, Mix(kAmber, {1, 1, 1}, 0.2), 0.9);
      cairo_stroke(s.cr);
    }
    MetalCap(s.cr, cx, cy, 5.4, kBronze);
    Pointer(s.cr, cx, cy, angle, 1.6, 5.0, 0.9, 0.55, 7.0);
    cairo_restore(s.cr);
  }
  return s.Write(path);
}

// ---- Switches -----------------------------------------------------------------------------------

// An LED: a dark lens when off; when on a bright core with a glow.
void Led(cairo_t* cr, double x, double y, double r, const Rgb& color, bool on)
{
  if (on)
  {
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0.0, x, y, r * 3.2);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, color.r, color.g, color.b, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, color.r, color.g, color.b, 0.0);
    cairo_set_source(cr, glow);
    Circle(cr, x, y, r * 3.2);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }
  cairo_pattern_t* lens = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0.0, x, y, r);
  const Rgb core = on ? Mix(color, {1, 1, 1}, 0.55) : Scale(color, 0.32);
  const Rgb edge = on ? color : Scale(color, 0.14);
  cairo_pattern_add_color_stop_rgb(lens, 0.0, core.r, core.g, core.b);
  cairo_pattern_add_color_stop_rgb(lens, 1.0, edge.r, edge.g, edge.b);
  cairo_set_source(cr, lens);
  Circle(cr, x, y, r);
  cairo_fill(cr);
  cairo_pattern_destroy(lens);
  cairo_set_line_width(cr, 0.35);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  Circle(cr, x, y, r);
  cairo_stroke(cr);
}

// A square-edged push button; pressed (on) it sits lower and darker.
void Button(cairo_t* cr, const Rect& rc, bool pressed)
{
  const double radius = 3.0;
  RoundRect(cr, rc, radius);
  cairo_set_source_rgb(cr, 0.03, 0.03, 0.035);
  cairo_fill(cr);

  const double inset = pressed ? 1.5 : 1.0;
  const Rect cap{rc.l + inset, rc.t + inset + (pressed ? 0.4 : 0.0), rc.r - inset,
                 rc.b - inset + (pressed ? 0.4 : 0.0)};
  if (!pressed)
  {
    RoundRect(cr, {cap.l, cap.t + 0.8, cap.r, cap.b + 0.8}, radius - 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_fill(cr);
  }
  cairo_pattern_t* face = cairo_pattern_create_linear(0, cap.t, 0, cap.b);
  const double lift = pressed ? 0.8 : 1.0;
  cairo_pattern_add_color_stop_rgb(face, 0.0, 0.30 * lift, 0.30 * lift, 0.305 * lift);
  cairo_pattern_add_color_stop_rgb(face, 1.0, 0.13 * lift, 0.13 * lift, 0.135 * lift);
  cairo_set_source(cr, face);
  RoundRect(cr, cap, radius - 1.0);
  cairo_fill(cr);
  cairo_pattern_destroy(face);

  cairo_set_line_width(cr, 0.4);
  cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.06 : 0.16);
  cairo_move_to(cr, cap.l + radius, cap.t + 0.3);
  cairo_line_to(cr, cap.r - radius, cap.t + 0.3);
  cairo_stroke(cr);
}

bool WriteBypassSwitch(const std::string& path)
{
  Surface s(40 * kPixelsPerUnit, 48 * kPixelsPerUnit);
  for (int on = 0; on < 2; ++on)
  {
    const Rect rc{0.0, 24.0 * on, 40.0, 24.0 * on + 24.0};
    Button(s.cr, rc, on != 0);
    const double dy = on ? 0.4 : 0.0;
    Led(s.cr, rc.l + 9.0, rc.MH() + dy, 2.2, kRed, on != 0);
    // Finger grip: three short vertical ridges on the right of the cap.
    cairo_set_line_width(s.cr, 0.6);
    cairo_set_line_cap(s.cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i)
    {
      const double x = rc.l + 23.0 + 3.2 * i;
      cairo_set_source_rgba(s.cr, 0, 0, 0, 0.55);
      cairo_move_to(s.cr, x, rc.t + 8.0 + dy);
      cairo_line_to(s.cr, x, rc.b - 8.0 + dy);
      cairo_stroke(s.cr);
      cairo_set_source_rgba(s.cr, 1, 1, 1, on ? 0.06 : 0.12);
      cairo_move_to(s.cr, x + 0.6, rc.t + 8.0 + dy);
      cairo_line_to(s.cr, x + 0.6, rc.b - 8.0 + dy);
      cairo_stroke(s.cr);
    }
  }
  return s.Write(path);
}

bool WriteOversampleSwitch(const std::string& path)
{
  Surface s(24 * kPixelsPerUnit, 48 * kPixelsPerUnit);
  for (int on = 0; on < 2; ++on)
  {
    const Rect rc{0.0, 24.0 * on, 24.0, 24.0 * on + 24.0};
    Button(s.cr, rc, on != 0);
    const double dy = on ? 0.4 : 0.0;
    Led(s.cr, rc.MW(), rc.t + 6.0 + dy, 1.6, kAmber, on != 0);
    Text(s.cr, "2\xC3\x97", rc.MW(), rc.t + 17.5 + dy, 7.5, on ? Mix(kAmber, {1, 1, 1}, 0.3) : kPrintDim,
         on ? 1.0 : 0.8, 0.0, 0.1);
  }
  return s.Write(path);
}

bool WriteBackground(const std::string& path)
{
  Surface s(int(kEditorWidth) * kPixelsPerUnit, int(kEditorHeight) * kPixelsPerUnit);
  DrawBackground(s.cr);
  return s.Write(path);
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2 || argc > 3)
  {
    std::fprintf(stderr, "usage: tulvo-artwork OUTPUT_FOLDER [ROBOTO_REGULAR_TTF]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const char* fontPath =
      argc == 3 ? argv[2] : "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
  Font font;
  if (!font.Open(fontPath))
  {
    std::fprintf(stderr, "tulvo-artwork: cannot open the font %s\n", fontPath);
    return 1;
  }
  gFont = &font;

  const KnobScale& gain = KnobScales()[2];
  const KnobScale& presence = KnobScales()[0];
  bool ok = WriteBackground(folder + "/BG@2x.png");
  ok = WriteBypassSwitch(folder + "/BY@2x.png") && ok;
  ok = WriteSteppedKnob(folder + "/BKNOB@2x.png", int(gain.numbers.size()), gain.cap, true) && ok;
  ok = WriteSteppedKnob(folder + "/SKNOB@2x.png", int(presence.numbers.size()), presence.cap, false) && ok;
  ok = WriteOversampleSwitch(folder + "/OVER@2x.png") && ok;
  ok = WriteDriveKnob(folder + "/DRV@2x.png") && ok;
  return ok ? 0 : 1;
}
