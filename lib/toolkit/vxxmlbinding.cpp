#include "vxxmlbinding.h"
