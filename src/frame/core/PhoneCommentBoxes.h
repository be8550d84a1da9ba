#pragma once
// The department comment boxes of an entry screen that the phone log appends
// a call's sentence to. The general entry screen gives its tabs' boxes, the
// microbiology entry screen its demographic comment box; a box the screen
// does not show is nullopt.
#include <QString>
#include <optional>

namespace qv {

class PhoneCommentBoxes {
public:
    virtual ~PhoneCommentBoxes() = default;
    // index: the phone log's department box (0 haematology, 1 biochemistry,
    // 2 coagulation, 3 immunology, 4 blood gas, 5 external, 6 microbiology,
    // 7 endocrinology).
    virtual std::optional<QString> phoneComment(int index) const = 0;
    // The call's sentence is stored by then, appended to the department's
    // stored comment. `text` is the box's text with the sentence after it:
    // the screen takes the comment now stored as loaded (no question, no
    // refusal as changed elsewhere) and shows it, or, where the user typed
    // into the box, shows `text`, so the typing stays to be saved.
    virtual void setPhoneComment(int index, const QString& text) = 0;
};

} // namespace qv
