#include "vxcommandline.h"
