#include "vxurl.h"
