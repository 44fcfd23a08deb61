/*
 * Averages the squared differences of all colour bytes and expresses the result in decibels; both
 * images must have the same size.
 */
#include "support/ImageCompare.h"

#include <cmath>

namespace vantorel::test {

double psnr(const QImage &a, const QImage &b)
{
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y), *pb = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            const double d = double(pa[x]) - double(pb[x]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(a.width()) * a.height() * 3);
    // A mean squared error of 1 gives about 48.13 dB.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace vantorel::test
