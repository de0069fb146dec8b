// ZeObject: the root of the framework's polymorphic classes.
#pragma once

/// The root of every polymorphic framework class. It carries no data; its one job is the virtual
/// destructor, so that an owner holding only a `ZeObject*` (a tagged slot, an owning list) deletes
/// the whole object. Classes whose objects live in a pool give the memory back through a
/// class-level operator delete.
/// Copying is left to the derived class; it is protected here so that an object is never sliced
/// down to its root.
class ZeObject
{
public:
    ZeObject() noexcept = default;
    virtual ~ZeObject() = default;

protected:
    ZeObject(const ZeObject&) noexcept = default;
    ZeObject& operator=(const ZeObject&) noexcept = default;
};
