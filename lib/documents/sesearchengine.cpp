#include "sesearchengine.h"

// The whole family is instantiated once here, so the library build checks it.
template class vxXmlObject<seSearchEngine>;
template class vxXmlDocument<seSearchEngine>;
