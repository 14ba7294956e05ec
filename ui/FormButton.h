#pragma once

#include "ui/Artwork.h"

#include <QPushButton>

namespace pravik {

// A push button in the look of the form: face colour, raised 3-D edge (sunken while pressed), its
// image left of a one-line caption, the two centred together.
class FormButton : public QPushButton {
    Q_OBJECT
public:
    FormButton(const QString& caption, const Artwork& image, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Artwork m_image;
    Artwork m_disabledImage;
};

} // namespace pravik
