#pragma once

#include <QString>

#include "crfilter.h"
#include "vxxmlbinding.h"

// The database field behind a report column.
//   _FieldAlias: the column's name in the result set; unique within a report.
//   _Type:       SQL type as in a table definition ("VARCHAR(255)"); a type with
//                "char" or "text" in it sorts without regard to case.
//   _Table:      the table ("se", "ranking_keywords", "result_items"); decides the joins.
//   _Name:       the field, or an SQL expression; "0" is a constant zero and
//                never aggregated.
//   _TableAlias: the table's alias in the query; empty selects _Name alone.
//   crFilter:    conditions a row must meet.
class crField : public vxXmlObject<crField>
{
public:
    static constexpr char xmlTag[] = "crField";

    QString _FieldAlias;
    QString _Type;
    QString _Table;
    QString _Name;
    QString _TableAlias;
    ::crFilter crFilter;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FieldAlias), VX_FIELD(_Type), VX_FIELD(_Table), VX_FIELD(_Name),
            VX_FIELD(_TableAlias), VX_FIELD(crFilter));
    }
};
