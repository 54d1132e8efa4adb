#pragma once
// The error window: every unexpected error of the library's windows ends in Translate,
// which shows the host's readable message for it (or, for online-accounting errors, the
// accounting-inconsistency window).
#include "platform/app/Exceptions.h"
#include "ui/Forms.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;

class TF_Erro : public TForm {
    Q_OBJECT

public:
    explicit TF_Erro(QWidget* owner = nullptr);
    ~TF_Erro() override;

    void FormShow(QObject* Sender) override;
    // The application object's exception handler. A database failure inside it leaves it,
    // and nothing is shown.
    virtual void Translate(QObject* Sender, const plat::Exception& E);
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void Copiarinformaestcnicas1Click(QObject* Sender);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    TSpeedButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;
    QString sMensagemTecnica;

    // The text "Copiar informações técnicas" puts on the clipboard.
    QString InformacoesTecnicas() const;

    // The window's two pictures: background 479 x 209 and icon 48 x 49.
    static QPixmap DesenharFundo();
    static QPixmap DesenharIcone();

protected:
    void CaminhoContabil();
    void CaminhoMensagem(const plat::Exception& E);
};

extern TF_Erro* F_Erro;
