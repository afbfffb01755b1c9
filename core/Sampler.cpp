#include "core/Sampler.h"
