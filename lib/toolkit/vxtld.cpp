#include "vxtld.h"
