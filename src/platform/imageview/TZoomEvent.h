#pragma once

#include <functional>

// Raised with a view's zoom in percent (100 = actual size).
using TZoomEvent = std::function<void(double zoom)>;
