#include "vxcookie.h"
