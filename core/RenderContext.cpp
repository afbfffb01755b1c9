#include "core/RenderContext.h"
