#include "vxfolders.h"
