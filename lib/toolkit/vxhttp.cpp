#include "vxhttp.h"
