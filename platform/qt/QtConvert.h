// Between the layer's values and Qt's: UTF-8 texts and rectangles (a RECT's
// right and bottom lie outside it, as a QRect's width and height say).
#pragma once

#include "platform/win32.h"

#include <QRect>
#include <QString>
#include <string_view>

namespace vorn::platform::qt {

inline QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline QRect toQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

inline RECT toRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace vorn::platform::qt
