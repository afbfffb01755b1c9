#include "core/Compositor.h"
