#pragma once

#include <QString>

#include "vxurl.h"

// One page for the query driver to request: the URL with its query items and
// post data, and the method (0 GET, 1 POST, any other value HEAD).
class vxPageRequest
{
public:
    vxPageRequest() = default;
    vxPageRequest(const vxUrl &address, int method)
        : _address(address)
        , _method(method)
    { }

    // Empty or "get" (any case) 0, "post" 1, anything else 2.
    void setMethod(const QString &method);

    vxUrl _address;
    int _method = 0;
};
