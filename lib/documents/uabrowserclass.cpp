#include "uabrowserclass.h"

// The whole family is instantiated once here, so the library build checks it.
template class vxXmlObject<uaBrowserClass>;
template class vxXmlDocument<uaBrowserClass, vxXmlMap<uaBrowserClass, QString, uaBrowsers>>;
