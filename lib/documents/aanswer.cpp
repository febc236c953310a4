#include "aanswer.h"

// The whole family is instantiated once here, so the library build checks it.
template class vxXmlObject<aAnswer>;
template class vxXmlDocument<aAnswer>;
