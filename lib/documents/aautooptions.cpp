#include "aautooptions.h"

// The whole family is instantiated once here, so the library build checks it.
template class vxXmlObject<aAutoOptions>;
template class vxXmlDocument<aAutoOptions>;
