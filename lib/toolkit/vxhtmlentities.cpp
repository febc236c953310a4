#include "vxhtmlentities.h"
