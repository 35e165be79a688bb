// Draws the two sample pictures shipped with the game and writes them as JPEG files:
//   make_pictures [folder]   (default: pictures)
// valley.jpg is a landscape of layered hills, a lake and a village; rosette.jpg is a ring of
// coloured cells. Both are 1600 x 1200 with large distinct regions, so that every tile can be placed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace {

constexpr int Width = 1600;
constexpr int Height = 1200;
constexpr double Pi = 3.14159265358979323846;

struct Colour {
  double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scaled(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

double smooth(double edge0, double edge1, double x) {
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

Colour fromHsv(double hue, double saturation, double value) {
  hue = std::fmod(hue, 1.0) * 6;
  int sector = static_cast<int>(hue);
  double f = hue - sector, p = value * (1 - saturation), q = value * (1 - saturation * f),
         t = value * (1 - saturation * (1 - f));
  switch (sector) {
    case 0:
      return {value, t, p};
    case 1:
      return {q, value, p};
    case 2:
      return {p, value, t};
    case 3:
      return {p, q, value};
    case 4:
      return {t, p, value};
    default:
      return {value, p, q};
  }
}

// ---- The valley ----

double ridge(double x, double base, double a1, double f1, double p1, double a2, double f2, double p2) {
  return base + a1 * std::sin(x * f1 + p1) + a2 * std::sin(x * f2 + p2) +
         0.3 * a2 * std::sin(x * f2 * 2.7 + p1);
}

bool inTriangle(double x, double y, double apexX, double apexY, double halfBase, double baseY) {
  if (y < apexY || y > baseY) return false;
  double half = halfBase * (y - apexY) / (baseY - apexY);
  return std::abs(x - apexX) <= half;
}

Colour valley(double x, double y) {
  const double horizon = 640;
  // Sky: deep blue overhead to a warm glow at the horizon, a sun and two clouds.
  Colour sky = mix({0.10, 0.22, 0.55}, {0.98, 0.72, 0.45}, std::pow(y / horizon, 1.6));
  double sunDistance = std::hypot(x - 1180, y - 260);
  sky = mix(sky, {1.0, 0.93, 0.65}, 0.5 * std::exp(-sunDistance / 140));
  if (sunDistance < 85) sky = {1.0, 0.95, 0.70};
  auto cloud = [&](double cx, double cy, double scale) {
    double d = 1e9;
    for (int i = -2; i <= 2; ++i)
      d = std::min(d, std::hypot((x - cx - i * 55 * scale) / (1.6 * scale),
                                 (y - cy + (i % 2 == 0 ? 0 : 18) * scale) / scale) -
                          (45 - std::abs(i) * 8));
    return 1 - smooth(-4, 4, d);
  };
  sky = mix(sky, {0.97, 0.95, 0.98}, std::max(cloud(330, 210, 1.0), cloud(760, 120, 0.7)));
  Colour c = sky;

  // Far mountains with snow, a middle range, and near hills.
  double far = ridge(x, 430, 70, 0.006, 0.3, 35, 0.017, 1.1);
  if (y > far) {
    c = mix({0.42, 0.40, 0.62}, {0.30, 0.32, 0.50}, (y - far) / 200);
    if (y < far + 28 && far < 400) c = mix({0.95, 0.95, 1.0}, c, (y - far) / 28);
  }
  double middle = ridge(x, 540, 45, 0.0045, 2.0, 20, 0.013, 0.4);
  if (y > middle) c = mix({0.20, 0.48, 0.46}, {0.14, 0.36, 0.36}, (y - middle) / 120);
  // The lake, from the shoreline down to the near meadow, with the sun's reflection.
  double shore = 660 + 18 * std::sin(x * 0.01);
  double meadowTop = ridge(x, 900, 40, 0.003, 0.8, 14, 0.011, 2.2);
  if (y > shore && y < meadowTop) {
    Colour water = mix({0.35, 0.55, 0.78}, {0.12, 0.30, 0.55}, (y - shore) / 250);
    double glitter = std::exp(-std::pow((x - 1180) / 70, 2)) * (0.5 + 0.5 * std::sin(y * 0.35));
    c = mix(water, {1.0, 0.90, 0.62}, 0.7 * glitter);
  }
  if (y >= meadowTop) c = mix({0.45, 0.70, 0.25}, {0.24, 0.50, 0.16}, (y - meadowTop) / 300);
  // A path winding down to the water.
  double pathCentre = 560 + 140 * std::sin((y - 900) * 0.009);
  if (y > meadowTop + 10 && std::abs(x - pathCentre) < 10 + (y - 900) * 0.08) c = {0.78, 0.66, 0.46};

  // A village of three houses on the meadow, and trees of two kinds.
  struct House {
    double x, y, w, h;
    Colour wall, roof;
  } houses[] = {{180, 930, 150, 95, {0.93, 0.88, 0.76}, {0.72, 0.18, 0.15}},
                {380, 960, 120, 80, {0.95, 0.80, 0.55}, {0.30, 0.30, 0.38}},
                {1290, 990, 170, 105, {0.85, 0.90, 0.95}, {0.55, 0.25, 0.55}}};
  for (const House& h : houses) {
    if (x >= h.x && x <= h.x + h.w && y >= h.y && y <= h.y + h.h) {
      c = h.wall;
      bool window = std::fmod(x - h.x, h.w / 3) > h.w / 12 && std::fmod(x - h.x, h.w / 3) < h.w / 4 &&
                    y > h.y + h.h * 0.25 && y < h.y + h.h * 0.55;
      if (window) c = {0.25, 0.45, 0.70};
      if (x > h.x + h.w * 0.42 && x < h.x + h.w * 0.58 && y > h.y + h.h * 0.55) c = {0.40, 0.25, 0.15};
    }
    if (inTriangle(x, y, h.x + h.w / 2, h.y - h.h * 0.65, h.w * 0.62, h.y)) c = h.roof;
  }
  const double firs[][2] = {{60, 1010},  {640, 940},   {700, 985}, {1000, 930},
                            {1080, 960}, {1530, 1000}, {1560, 930}};
  for (const auto& fir : firs) {
    if (std::abs(x - fir[0]) < 8 && y > fir[1] + 120 && y < fir[1] + 150) c = {0.35, 0.22, 0.12};
    for (int tier = 0; tier < 3; ++tier)
      if (inTriangle(x, y, fir[0], fir[1] + tier * 35, 48 + tier * 10, fir[1] + 60 + tier * 30))
        c = mix({0.10, 0.38, 0.20}, {0.06, 0.26, 0.14}, tier / 2.0);
  }
  const double oaks[][2] = {{870, 1060}, {1170, 1110}, {90, 1140}};
  for (const auto& oak : oaks) {
    if (std::abs(x - oak[0]) < 12 && y > oak[1] && y < oak[1] + 80) c = {0.38, 0.24, 0.13};
    double d = std::hypot(x - oak[0], (y - oak[1] + 30) * 1.2);
    if (d < 70)
      c = mix({0.52, 0.72, 0.20}, {0.30, 0.52, 0.12}, d / 70 + 0.2 * std::sin(x * 0.15) * std::sin(y * 0.15));
  }
  // A red boat with a white sail on the lake.
  if (y > 760 && y < 785 && x > 830 - (785 - y) * 1.2 && x < 930 + (785 - y) * 1.2 - 20)
    c = {0.80, 0.15, 0.12};
  if (inTriangle(x, y, 880, 650, 40, 758) && x > 870) c = {0.98, 0.97, 0.92};
  return c;
}

// ---- The rosette ----

Colour rosette(double x, double y) {
  const double cx = Width / 2.0, cy = Height / 2.0;
  double dx = x - cx, dy = y - cy;
  double radius = std::hypot(dx, dy);
  double angle = std::atan2(dy, dx) / (2 * Pi) + 0.5;  // 0 to 1 around the centre
  // Background: a soft diagonal gradient with a large lattice of diamonds.
  double u = (x + y) / 160, v = (x - y) / 160;
  bool light = (static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(v))) % 2 == 0;
  Colour c = mix({0.16, 0.13, 0.30}, {0.05, 0.20, 0.28}, x / Width);
  if (light) c = scaled(c, 1.35);
  // Rings of cells: each ring has its own count of cells and a hue offset, so no two cells match.
  const double rings[] = {90, 200, 320, 450, 590};
  const int cells[] = {6, 10, 14, 18, 24};
  for (int ring = 0; ring < 5; ++ring) {
    double inner = ring == 0 ? 0 : rings[ring - 1];
    if (radius >= inner && radius < rings[ring]) {
      double turned = angle * cells[ring] + ring * 0.37;
      double cell = std::floor(turned);
      int index = static_cast<int>(cell) % cells[ring];  // the same cell on both sides of the wrap
      double hue = std::fmod(static_cast<double>(index) / cells[ring] + ring * 0.13, 1.0);
      c = fromHsv(hue, 0.75 - ring * 0.05, 0.95 - 0.08 * ((index + ring) % 3));
      // Dark seams between cells and rings, and a small bright dot in each cell.
      double across = (turned - cell) * 2 * Pi * radius / cells[ring];
      double arcLength = 2 * Pi * radius / cells[ring];
      if (across < 4 || arcLength - across < 4 || radius - inner < 4 || rings[ring] - radius < 4)
        c = {0.08, 0.07, 0.10};
      double middle = (inner + rings[ring]) / 2;
      if (ring > 0 && std::hypot(across - arcLength / 2, radius - middle) < (rings[ring] - inner) * 0.12)
        c = mix(c, {1, 1, 1}, 0.7);
    }
  }
  // A star in the middle.
  double star = 60 + 25 * std::cos(angle * 2 * Pi * 5);
  if (radius < star) c = mix({1.0, 0.85, 0.25}, {0.95, 0.45, 0.10}, radius / star);
  return c;
}

// Renders with 3 x 3 samples a pixel, so edges are smooth and compress well.
std::vector<std::uint8_t> render(const std::function<Colour(double, double)>& scene) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Width) * Height * 3);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      Colour sum{0, 0, 0};
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx) {
          Colour c = scene(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * Width + x) * 3];
      p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(sum.r / 9, 0.0, 1.0) * 255));
      p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(sum.g / 9, 0.0, 1.0) * 255));
      p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(sum.b / 9, 0.0, 1.0) * 255));
    }
  return pixels;
}

bool writeJpeg(const std::filesystem::path& path, const std::vector<std::uint8_t>& pixels) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = Width;
  cinfo.image_height = Height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto row = const_cast<JSAMPROW>(&pixels[static_cast<std::size_t>(cinfo.next_scanline) * Width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder = argc > 1 ? argv[1] : "pictures";
  std::filesystem::create_directories(folder);
  if (!writeJpeg(folder / "valley.jpg", render(valley)) ||
      !writeJpeg(folder / "rosette.jpg", render(rosette))) {
    std::fprintf(stderr, "make_pictures: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
