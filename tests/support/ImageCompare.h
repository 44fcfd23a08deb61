#pragma once

#include <QImage>

namespace vantorel::test {

// Peak signal-to-noise ratio of two RGB888 images of one size, in dB; 99 for identical images.
double psnr(const QImage &a, const QImage &b);

} // namespace vantorel::test
