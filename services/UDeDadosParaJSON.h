#pragma once
// Maps from data-set column names to the JSON field names of the bank-slip service, built at
// start-up and released at shut-down.
#include <QString>
#include <memory>
#include <vector>

namespace UDeDadosParaJSON {

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One column of a data set and the JSON field it fills.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon);
    ~TDeDadosParaJSON();
    TDeDadosParaJSON(const TDeDadosParaJSON&) = delete;
    TDeDadosParaJSON& operator=(const TDeDadosParaJSON&) = delete;

    const QString& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    void SetNomeColunaDataSet(const QString& Value) { FNomeColunaDataSet = Value; }
    const QString& NomeColunaAPI() const { return FNomeColunaAPI; }
    void SetNomeColunaAPI(const QString& Value) { FNomeColunaAPI = Value; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void SetTipoDoCampoJSON(TJSONTipoCampo Value) { FTipoDoCampoJSON = Value; }

    // Records alive in the process.
    static int instances();

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// An ordered map: keys may repeat (the empty key does); the map owns its records.
struct TEntradaJSON {
    QString chave;
    std::unique_ptr<TDeDadosParaJSON> registro;
};
using TMapaJSON = std::vector<TEntradaJSON>;

// The five maps, each absent outside start-up and shut-down.
const TMapaJSON* MapaBoleto();        // bank-slip fields
const TMapaJSON* MapaTipoImpressao(); // print type
const TMapaJSON* MapaCedente();       // payee
const TMapaJSON* MapaConta();         // bank account
const TMapaJSON* MapaConvenio();      // collection agreement

void Iniciar();
void Finalizar();

} // namespace UDeDadosParaJSON
