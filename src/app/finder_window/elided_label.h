// A one-line label for a long text such as a file's path: cut in the middle where it does
// not fit, so that both the folder's start and the file's name stay readable, and whole in
// its tooltip.
#pragma once

#include <QLabel>
#include <QString>

namespace xtal {

class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);

    // The text to show; the label shows as much of it as fits.
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
};

}  // namespace xtal
