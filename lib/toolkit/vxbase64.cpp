#include "vxbase64.h"
