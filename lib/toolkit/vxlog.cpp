#include "vxlog.h"
