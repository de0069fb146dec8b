// ZeForwardingParameter: a parameter that owns no value and forwards every value and text operation
// to a target parameter under a lock; ZeLinkParameter, the host face of one range parameter of a
// link owner's link; ZeLinkParameterSet, the three of one link; ZeValueBinding_AssignedTarget, the
// binding that shows a value in the units of a link's target.
#pragma once

#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/bindings/ZeTargetBindings.h"

#include <atomic>
#include <memory>
#include <vector>

class ZeLock;
class ZeParameterLink;

/// Forwards to GetTarget() under GetTargetLock() (taken exclusively, waiting unless MustNotWait).
/// Two atomic guards, one for value and one for text operations, make a call that reaches back
/// into the same parameter (or meets another thread inside it) return the neutral result (0, false,
/// empty text) at once instead of recursing or waiting. Stores nothing: the target keeps the value.
/// Any thread.
class ZeForwardingParameter : public ZeParameter
{
public:
    ZeForwardingParameter();
    ~ZeForwardingParameter() override;

    int32_t GetKind() const override { return 1; }
    ZeValueBinding* GetBinding() override { return nullptr; }
    /// Forwarded; the own change notification follows, also without a target.
    bool SetNormalizedValue(double position) override;
    /// Forwarded through OfferNormalizedValue.
    void ApplyNormalizedValue(double position) override;
    /// Offers the position to the target (a forwarding target is offered it in turn): true when
    /// the target took it, that is its value changed; the own change event is posted then. False
    /// without a target, with the target's lock busy (when the call must not wait) or from inside
    /// a forwarded call of this parameter.
    bool OfferNormalizedValue(double position);
    double GetNormalisedProcessingValue() override;
    double GetNormalisedValue() override;
    double GetNormalisedDefault() override;
    bool ScaleGain(double factor) override;
    void StoreResetValue() override;
    /// Forwarded: the target takes its control value over as its processing value (the commit)
    /// and brings its value back into its range.
    void Snapshot() override;
    void Refresh() override;
    ZeParameterModulation* GetModulation() override { return nullptr; }
    /// The parameter's own name (never the target's).
    ZeString GetName(bool) const override { return m_name; }
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    double NormalizedFromText(const ZeString& text) override;
    void Store(ZeStoreContext&, bool) override {}

    /// The parameter the operations go to, or null (none here).
    virtual ZeParameter* GetTarget() { return nullptr; }
    virtual ZeLock* GetTargetLock() { return m_lock; }
    virtual bool MustNotWait() { return false; }
    void SetLock(ZeLock* lock) noexcept { m_lock = lock; }
    void SetName(const ZeString& name) { m_name = name; }

private:
    enum class Guard
    {
        Value,
        Text
    };
    template <class Result, class Call> Result Forward(Guard guard, Result neutral, Call call);

    std::atomic<int32_t> m_valueGuard{0};
    std::atomic<int32_t> m_textGuard{0};
    ZeString m_name;
    ZeLock* m_lock = nullptr;
};

/// The link parameter of role 0 ("Value"), 1 ("MaxValue") or 2 ("Range") of the link at an index of
/// an owner's list; forwards to that link's range parameter, or to nothing while the list is
/// shorter. Does not own the list or the lock.
class ZeLinkParameter final : public ZeForwardingParameter
{
public:
    using Links = std::vector<std::unique_ptr<ZeParameterLink>>;

    /// Names it "Parameter {index + 1} " + the role's word and binds it to the list and its lock.
    void Setup(const Links* links, ZeLock* lock, int32_t linkIndex, int32_t role);
    ZeParameter* GetTarget() override;
    int32_t GetLinkIndex() const noexcept { return m_linkIndex; }
    int32_t GetRole() const noexcept { return m_role; }

private:
    const Links* m_links = nullptr;
    int32_t m_linkIndex = 0;
    int32_t m_role = 0;
};

/// A value kept for one link of an owner's list (a multiparameter's bank value of the link, say),
/// shown in the units of that link's target: the texts are the target parameter's, found anew
/// for every text from the link at the binding's index, under the owner's lock. With no link at
/// that index, or a link without a usable target, the value reads as a percentage. The list and the
/// lock are borrowed. Any thread.
class ZeValueBinding_AssignedTarget final : public ZeValueBinding_TargetBase
{
public:
    using Links = std::vector<std::unique_ptr<ZeParameterLink>>;

    ZeValueBinding_AssignedTarget(const ZeValueRef<double>& ref, const Links& links, int32_t linkIndex, ZeLock* lock);
    /// The binding of the plug-in parameter that the link at the index points at, or none.
    ZeValueBinding* GetTarget() override;
    ZeLock* GetLock() override { return m_lock; }
    int32_t GetLinkIndex() const noexcept { return m_linkIndex; }

private:
    const Links& m_links;
    int32_t m_linkIndex;
    ZeLock* m_lock;
};

/// The three link parameters of one link, in the order Value, MaxValue, Range.
struct ZeLinkParameterSet
{
    ZeLinkParameter parameters[3];
};
