// The JSON value model's shared values and the field maps, from start-up to shut-down.
#include "services/Servicos.h"
#include "services/UDeDadosParaJSON.h"
#include "services/uJSON.h"

#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/Remotable.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace uJSON;
using namespace UDeDadosParaJSON;

namespace {

// The shared booleans, the null value and the field maps exist only between Servicos::Registrar
// and Servicos::Liberar. Registering before each test also restores them if an earlier test
// stopped halfway through a shut-down.
class Json_ : public ::testing::Test {
protected:
    void SetUp() override { Servicos::Registrar(); }
};

// valueOf hands out one shared object per truth value, so callers may compare pointers. A clone
// breaks that: it has the same text but is a separate object.
TEST_F(Json_, SharedBooleansAndTheirClones) {
    _Boolean* verdadeiro = _Boolean::valueOf(true);
    ASSERT_NE(verdadeiro, nullptr);
    EXPECT_EQ(_Boolean::valueOf(true), verdadeiro);
    EXPECT_EQ(verdadeiro, _Boolean::_TRUE());
    EXPECT_EQ(_Boolean::valueOf(false), _Boolean::_FALSE());
    EXPECT_NE(_Boolean::_FALSE(), verdadeiro);
    EXPECT_EQ(_Boolean::_FALSE()->toString(), "false");

    const std::unique_ptr<TZAbstractObject> copia = verdadeiro->Clone();
    EXPECT_NE(copia.get(), verdadeiro);
    EXPECT_EQ(copia->toString(), "true");
    // Equality of booleans goes by identity, not by value, so a cloned true is unequal to the
    // shared true and has another hash. Code that compares values must stay with the shared
    // objects.
    EXPECT_FALSE(verdadeiro->equals(copia.get()));
    EXPECT_TRUE(verdadeiro->equals(verdadeiro));
    EXPECT_NE(copia->hash(), verdadeiro->hash());
}

TEST_F(Json_, CloneIsNotImplementedForTheRootAndNull) {
    TZAbstractObject raiz;
    for (const TZAbstractObject* valor :
         {static_cast<const TZAbstractObject*>(&raiz),
          static_cast<const TZAbstractObject*>(NULL_::instance())}) {
        try {
            // Reaching the next line means that nothing was thrown, which is reported as a
            // failure. The root class and the null value are both expected to refuse with the same
            // exception and message.
            valor->Clone();
            ADD_FAILURE() << "Clone returned";
        } catch (const NotImplmentedFeature& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("Rotina Não Implementada"));
        }
    }
}

TEST_F(Json_, EqualityIdentityAndText) {
    TZAbstractObject raiz;
    TZAbstractObject outra;
    EXPECT_FALSE(raiz.equals(nullptr));
    EXPECT_TRUE(raiz.equals(&raiz));
    EXPECT_FALSE(raiz.equals(&outra));
    EXPECT_FALSE(raiz.instanceOf(nullptr));
    // The two classes need not match: a plain root object gives true for a _Boolean argument, and
    // only the null argument above gives false.
    EXPECT_TRUE(raiz.instanceOf(_Boolean::_TRUE()));
    EXPECT_EQ(raiz.hash(), reinterpret_cast<quintptr>(&raiz));
    // The "0x" is optional because the printed form of a pointer varies between platforms; only
    // the class name and a hexadecimal number in angle brackets are fixed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^TZAbstractObject <(0x)?[0-9a-fA-F]+>$"))
                    .match(raiz.toString())
                    .hasMatch())
        << raiz.toString().toStdString();
    EXPECT_NE(raiz.toString(), outra.toString());

    NULL_* nulo = NULL_::instance();
    ASSERT_NE(nulo, nullptr);
    // A second null object shows that NULL_ compares by kind: it equals nullptr, itself and any
    // other NULL_ tried here, while the root class and _Boolean compare by identity.
    NULL_ outroNulo;
    EXPECT_TRUE(nulo->equals(nullptr));
    EXPECT_TRUE(nulo->equals(nulo));
    EXPECT_TRUE(nulo->equals(&outroNulo));
    EXPECT_FALSE(nulo->equals(_Boolean::_FALSE()));
    EXPECT_FALSE(_Boolean::_FALSE()->equals(nulo));
    EXPECT_EQ(nulo->toString(), "null");
    // The reported class name has no trailing underscore, unlike the C++ type.
    EXPECT_EQ(nulo->ClassName(), "NULL");
}

TEST_F(Json_, BankSlipMapHas58EntriesKeyedByColumn) {
    const TMapaJSON* boleto = MapaBoleto();
    ASSERT_NE(boleto, nullptr);
    ASSERT_EQ(boleto->size(), 58u);
    int vazias = 0;
    for (const TEntradaJSON& e : *boleto) {
        SCOPED_TRACE(e.registro->NomeColunaAPI().toStdString());
        // The key repeats the record's data set column. 26 of the 58 entries have no column, so
        // their keys are all empty and cannot tell them apart; the trace uses the API name for
        // that reason.
        EXPECT_EQ(e.chave, e.registro->NomeColunaDataSet());
        EXPECT_FALSE(e.registro->NomeColunaAPI().isEmpty());
        EXPECT_EQ(e.registro->TipoDoCampoJSON(), e.chave == "VALOR" ? tpMoney : tpString);
        // Adds 1 for an empty key and 0 otherwise, leaving 58 - 26 = 32 entries with a column.
        vazias += e.chave.isEmpty();
    }
    EXPECT_EQ(vazias, 26);
    EXPECT_EQ((*boleto)[0].registro->NomeColunaAPI(), "TituloLocalPagamento");
    EXPECT_EQ((*boleto)[22].chave, "VALOR");
    EXPECT_EQ((*boleto)[22].registro->NomeColunaAPI(), "TituloValor");
    EXPECT_EQ((*boleto)[25].registro->NomeColunaAPI(), "TituloCodDesconto");
    EXPECT_EQ((*boleto)[57].registro->NomeColunaAPI(), "TituloTipoCobranca");

    ASSERT_EQ(MapaTipoImpressao()->size(), 1u);
    const TDeDadosParaJSON& impressao = *MapaTipoImpressao()->front().registro;
    EXPECT_EQ(MapaTipoImpressao()->front().chave, "TIPO_IMPRESSAO_PLUGBOLETO");
    EXPECT_EQ(impressao.NomeColunaDataSet(), "TIPO_IMPRESSAO_PLUGBOLETO");
    EXPECT_EQ(impressao.NomeColunaAPI(), "TipoImpressao");
    EXPECT_EQ(impressao.TipoDoCampoJSON(), tpInteger);
}

// These maps differ from the bank slip map: the key is the JSON name itself, and both column names
// in the record stay empty.
TEST_F(Json_, FieldOnlyMapsCarryTheKindUnderTheJsonName) {
    struct Caso {
        const TMapaJSON* mapa;
        std::size_t tamanho;
        QStringList booleanos;
        QStringList inteiros;
    };
    const Caso casos[] = {
        {MapaCedente(), 11, {}, {}},
        {MapaConta(), 10, {"ContaValidacaoAtiva", "ContaImpressaoAtualizada"}, {}},
        {MapaConvenio(),
         15,
         {"ConvenioReiniciarDiariamente", "ConvenioUtilizaVan", "ConvenioNossoNumeroBanco"},
         {"Conta", "ConvenioDensidaDeRemessa"}},
    };
    for (const Caso& c : casos) {
        ASSERT_NE(c.mapa, nullptr);
        ASSERT_EQ(c.mapa->size(), c.tamanho);
        for (const TEntradaJSON& e : *c.mapa) {
            SCOPED_TRACE(e.chave.toStdString());
            EXPECT_TRUE(e.registro->NomeColunaDataSet().isEmpty());
            EXPECT_TRUE(e.registro->NomeColunaAPI().isEmpty());
            // A key in neither list must be tpString, so the first case, with both lists empty,
            // expects text for every entry.
            const TJSONTipoCampo esperado = c.booleanos.contains(e.chave)  ? tpBoolean
                                            : c.inteiros.contains(e.chave) ? tpInteger
                                                                           : tpString;
            EXPECT_EQ(e.registro->TipoDoCampoJSON(), esperado);
        }
    }
    EXPECT_EQ(MapaCedente()->front().chave, "CedenteRazaoSocial");
    EXPECT_EQ(MapaConvenio()->back().chave, "ConvenioNossoNumeroBanco");
}

TEST_F(Json_, NothingIsLeftAfterShutDownAndStartUpRunsAgain) {
    // SetUp has already registered once; the unchanged sizes after this second call show that
    // nothing is added twice.
    Servicos::Registrar();
    EXPECT_EQ(MapaBoleto()->size(), 58u);
    EXPECT_EQ(plat::soap::InvRegistry().interfaces().size(), 16u);
    const int registros = TDeDadosParaJSON::instances();
    // One record for each map entry: 58 + 1 + 11 + 10 + 15 = 95.
    EXPECT_EQ(registros, 58 + 1 + 11 + 10 + 15);

    Servicos::Liberar();
    // The counters must fall to zero, so shut-down has to destroy the records and shared values,
    // not merely clear the pointers to them.
    EXPECT_EQ(TDeDadosParaJSON::instances(), 0);
    EXPECT_EQ(TZAbstractObject::instances(), 0);
    EXPECT_EQ(MapaBoleto(), nullptr);
    EXPECT_EQ(MapaConvenio(), nullptr);
    EXPECT_EQ(_Boolean::_TRUE(), nullptr);
    EXPECT_EQ(NULL_::instance(), nullptr);
    EXPECT_TRUE(plat::soap::InvRegistry().interfaces().empty());
    EXPECT_TRUE(plat::soap::RemClassRegistry().records().empty());
    EXPECT_EQ(plat::soap::RemClassRegistry().findType("WSCargas", "Motorista4"), nullptr);
    // A second shut-down finds nothing to release and must still return normally.
    Servicos::Liberar();

    // Starting again must rebuild the same totals, including 1105 + 223 + 235 + 2 = 1565 type
    // records. It also leaves the process registered when the test ends.
    Servicos::Registrar();
    EXPECT_EQ(TDeDadosParaJSON::instances(), registros);
    EXPECT_EQ(plat::soap::InvRegistry().operationCount(), 283);
    EXPECT_EQ(plat::soap::RemClassRegistry().records().size(), 1105u + 223 + 235 + 2);
    ASSERT_NE(_Boolean::_TRUE(), nullptr);
    EXPECT_EQ(_Boolean::_TRUE()->toString(), "true");
}

} // namespace
