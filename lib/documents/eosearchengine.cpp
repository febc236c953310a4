#include "eosearchengine.h"

// The whole family is instantiated once here, so the library build checks it.
template class vxXmlObject<eoSearchEngine>;
template class vxXmlDocument<eoSearchEngine>;
