#pragma once

#include <QString>

// What a project connection is: driver id, database and login. vxProject is
// the one implementation.
class ivxProject
{
public:
    virtual QString database() const = 0;
    virtual QString user() const = 0;
    // In clear.
    virtual QString password() const = 0;
    virtual QString host() const = 0;
    virtual QString port() const = 0;
    virtual QString driver() const = 0;
    virtual bool isFile() const = 0;
    virtual bool isTemporary() const = 0;
    virtual QString connectionName() const = 0;
    virtual bool isEmpty() const = 0;
    virtual void clear() = 0;
    virtual ~ivxProject() = default;
};
