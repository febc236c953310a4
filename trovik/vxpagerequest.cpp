#include "vxpagerequest.h"

void vxPageRequest::setMethod(const QString &method)
{
    if (method.isEmpty() || method.compare(QLatin1String("get"), Qt::CaseInsensitive) == 0)
        _method = 0;
    else if (method.compare(QLatin1String("post"), Qt::CaseInsensitive) == 0)
        _method = 1;
    else
        _method = 2;
}
