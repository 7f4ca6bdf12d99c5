/*
 * Holds colours as three doubles that painters add, scale and blend at full precision. The
 * operators do not clamp, so a sum or difference may leave 0..255 midway; toQRgb brings each
 * channel back into range at the end.
 */
#ifndef RGB_H
#define RGB_H

#include <QColor>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Linear-ish colour arithmetic in 0..255 units for the painters.
class Rgb
{
public:
    constexpr Rgb() = default;
    constexpr Rgb(double red, double green, double blue)
        : r(red)
        , g(green)
        , b(blue)
    {
    }

    Rgb operator+(const Rgb &o) const { return Rgb(r + o.r, g + o.g, b + o.b); }
    Rgb operator-(const Rgb &o) const { return Rgb(r - o.r, g - o.g, b - o.b); }
    Rgb operator*(double k) const { return Rgb(r * k, g * k, b * k); }
    // Dividing by 255 makes white neutral: 255 * 100 / 255 stays 100.
    Rgb operator*(const Rgb &o) const { return Rgb(r * o.r / 255.0, g * o.g / 255.0, b * o.b / 255.0); }

    static Rgb mix(const Rgb &a, const Rgb &b, double t) { return a + (b - a) * t; }

    // Screen blend: brightens without ever passing white.
    static Rgb screen(const Rgb &a, const Rgb &b)
    {
        // For inputs within 0..255, 100 over 100 gives 255 - 155 * 155 / 255, about 160.8.
        return Rgb(255.0 - (255.0 - a.r) * (255.0 - b.r) / 255.0,
                   255.0 - (255.0 - a.g) * (255.0 - b.g) / 255.0,
                   255.0 - (255.0 - a.b) * (255.0 - b.b) / 255.0);
    }

    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }

    // Rounds to 8 bits; `dither` in [0, 1) breaks up banding in smooth gradients.
    QRgb toQRgb(double dither = 0.5, int alpha = 255) const
    {
        return qRgba(channel(r, dither), channel(g, dither), channel(b, dither), alpha);
    }

    double r = 0.0;
    double g = 0.0;
    double b = 0.0;

private:
    static int channel(double v, double dither)
    {
        // The default 0.5 rounds to nearest; 100.3 gives 100, but a dither of 0.8 gives 101.
        return std::clamp(static_cast<int>(std::floor(v + dither)), 0, 255);
    }
};

#endif // RGB_H
