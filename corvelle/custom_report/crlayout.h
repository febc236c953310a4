#pragma once

#include "crmargins.h"
#include "vxxmlbinding.h"

// Page layout for printing.
//   _Orientation: 0 portrait, any other value landscape.
//   _Units:       unit of the margins: 0 inches, any other value centimetres.
class crLayout : public vxXmlObject<crLayout>
{
public:
    static constexpr char xmlTag[] = "crLayout";

    int _Orientation = 0;
    int _Units = 0;
    ::crMargins crMargins;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Orientation), VX_FIELD(_Units), VX_FIELD(crMargins));
    }

    bool landscape() const { return _Orientation != 0; }
    // A margin of crMargins in device pixels at dpi dots per inch (the
    // printer's logical resolution across for left and right, down for top
    // and bottom): margin times dpi, divided by 2.54 first for centimetres,
    // truncated.
    int marginPixels(float margin, int dpi) const;
};
