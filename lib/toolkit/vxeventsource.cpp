#include "vxeventsource.h"
