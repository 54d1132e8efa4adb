#pragma once
// The JSON value model's root and its two present kinds, boolean and null, with their shared
// instances. Objects, arrays, numbers, texts and a parser are not part of this library.
#include "platform/app/Exceptions.h"

#include <QString>
#include <memory>

namespace uJSON {

// Raised by an operation a value kind does not implement.
class NotImplmentedFeature : public plat::Exception {
public:
    using Exception::Exception;
    ~NotImplmentedFeature() override;
};

class TZAbstractObject {
public:
    TZAbstractObject();
    virtual ~TZAbstractObject();
    TZAbstractObject(const TZAbstractObject&) = delete;
    TZAbstractObject& operator=(const TZAbstractObject&) = delete;

    // True when Value is this very object.
    virtual bool equals(const TZAbstractObject* Value) const;
    // A new copy owned by the caller; the root raises NotImplmentedFeature.
    virtual std::unique_ptr<TZAbstractObject> Clone() const;
    // "<class name> <<address>>".
    virtual QString toString() const;
    virtual QString ClassName() const;

    // The object's identity.
    quintptr hash() const;
    bool instanceOf(const TZAbstractObject* Value) const;

    // Values alive in the process.
    static int instances();
};

class _Boolean : public TZAbstractObject {
public:
    explicit _Boolean(bool b);
    static std::unique_ptr<_Boolean> create(bool b);

    std::unique_ptr<TZAbstractObject> Clone() const override;
    QString toString() const override;
    QString ClassName() const override;
    bool value() const { return fvalue; }

    // The shared instances; absent outside start-up and shut-down.
    static _Boolean* _TRUE();
    static _Boolean* _FALSE();
    static _Boolean* valueOf(bool b);

private:
    bool fvalue;
};

// The null value, class NULL (C++ keeps that spelling for its own null macro).
class NULL_ : public TZAbstractObject {
public:
    // True for an absent value or any null value.
    bool equals(const TZAbstractObject* Value) const override;
    QString toString() const override;
    QString ClassName() const override;

    // The shared instance; absent outside start-up and shut-down.
    static NULL_* instance();
};

// Start-up: the shared false, true and null values. Shut-down frees them.
void Iniciar();
void Finalizar();

} // namespace uJSON
