#pragma once

#include <QString>

// A control with its object name, by which tests and tools find it.
template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
