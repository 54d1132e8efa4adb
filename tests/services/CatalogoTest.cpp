// The data types registered by the contract modules: counts per module, the freight catalogue,
// namesakes and the enumerations.
#include "services/Servicos.h"

#include "platform/app/Exceptions.h"

#include "platform/soap/Remotable.h"
#include "platform/soap/RemotableTypeRegistry.h"
#include "platform/soap/XmlSerializer.h"

#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace plat::soap;

namespace {

// Checks the catalogue that Servicos::Registrar puts in the shared type registry. The tests read
// it through a few lookups by module, name and kind, and compare it with tables of expected
// counts, names, parents and namespaces. Two tests go further and write objects as XML, to see
// that the registered names reach the output. The fixture registers before each test on the same
// registry, so the exact totals also require that registering again adds nothing. The tables
// depend on one another: a type added to a freight module changes several of them.
class Catalogo_ : public ::testing::Test {
protected:
    // GoogleTest calls this before each test, so a test can be run alone or in any order and still
    // find the types registered.
    void SetUp() override { Servicos::Registrar(); }
};

// Common start of the contract namespaces; the tests append the rest, as in kContrato +
// "SGT.WebService".
const QString kContrato = QStringLiteral("http://schemas.datacontract.org/2004/07/");
// The order matters: modulosDe pairs each position with a letter of "CNTM", so WSCargas is C,
// WSNFe is N, WSCTe is T and WSMDFe is M.
const QStringList kFrete{"WSCargas", "WSNFe", "WSCTe", "WSMDFe"};

// Filters the whole registry by module and kind. The pointers lead to the registry's own records,
// not to copies.
QList<const TypeRecord*> registros(const QString& modulo, TypeInfo::Kind kind) {
    QList<const TypeRecord*> lista;
    for (const TypeRecord& r : RemClassRegistry().records())
        if (r.type->module() == modulo && r.type->kind() == kind)
            lista << &r;
    return lista;
}

// A missing type is recorded as a failure with its module and name, but the test goes on and the
// caller receives null.
const TypeInfo* tipo(const char* modulo, const char* nome) {
    const TypeInfo* t = RemClassRegistry().findType(QString::fromLatin1(modulo), nome);
    EXPECT_NE(t, nullptr) << modulo << " " << nome;
    return t;
}

// The kind is checked before the cast, as the same name may belong to an array or an enumeration.
// For such a type the result is null with no failure recorded here, so it is the caller's
// comparison that shows it.
const ClassInfo* classe(const char* modulo, const char* nome) {
    const TypeInfo* t = tipo(modulo, nome);
    return t && t->kind() == TypeInfo::Kind::Class ? static_cast<const ClassInfo*>(t) : nullptr;
}

// Letters of the freight modules that declare `nome` as a type of kind `kind` (by XML name
// for classes, by name for arrays and enumerations).
QString modulosDe(const QString& nome, TypeInfo::Kind kind) {
    QString letras;
    const QString letra = QStringLiteral("CNTM");
    for (qsizetype m = 0; m < kFrete.size(); ++m)
        for (const TypeRecord* r : registros(kFrete[m], kind))
            if ((kind == TypeInfo::Kind::Class ? r->xmlName() : r->type->name()) == nome) {
                // One letter per module, however many of its records share the name: the break
                // stops at the first. The modules are walked in the order of kFrete, so the
                // letters come out in the order CNTM and two results can be compared as text;
                // StreamBody, an array in all but the first, gives "NTM".
                letras += letra[m];
                break;
            }
    return letras;
}

// Expected totals of one module. nomesXml counts the distinct XML names among its classes and is
// at most classes, because several classes may share a name: WSCargas has 468 classes under 215
// names.
struct ContagemModulo {
    const char* modulo;
    int classes;
    int nomesXml;
    int arranjos;
    int enumeracoes;
    int aliases;
};

TEST_F(Catalogo_, CountsPerModule) {
    // Modules that register nothing have their row of zeros too, so a type that turned up in one
    // of them would fail under that module's name.
    const ContagemModulo tabela[] = {
        {"WSCargas", 468, 215, 89, 91, 0},
        {"WSNFe", 174, 85, 30, 50, 0},
        {"WSCTe", 238, 114, 49, 62, 0},
        {"WSMDFe", 94, 46, 17, 32, 0},
        {"ApisulLog", 88, 44, 19, 0, 0},
        {"WSIntegracaoRavex", 35, 30, 16, 0, 0},
        {"U_WSIntegracaoCTF", 4, 3, 0, 0, 0},
        {"WS_PamCard", 2, 2, 1, 0, 0},
        {"WS_CEP", 1, 1, 1, 0, 0},
        {"WS_MDE", 1, 1, 1, 0, 0},
        {"InvoiceCareServices1", 0, 0, 0, 0, 2},
        {"U_AverbacaoSeguroATM", 0, 0, 0, 0, 0},
        {"WSIntegracaoSafeTrace", 0, 0, 0, 0, 0},
        {"U_RoterizacaoVisilogWS", 0, 0, 0, 0, 0},
    };
    // Sums of the expected columns, not of what was found, so the totals below check the table
    // against itself.
    int classes = 0, arranjos = 0, enumeracoes = 0, aliases = 0;
    for (const ContagemModulo& c : tabela) {
        SCOPED_TRACE(c.modulo);
        const QString modulo = QString::fromLatin1(c.modulo);
        const auto cls = registros(modulo, TypeInfo::Kind::Class);
        QSet<QString> nomes;
        // The set keeps one copy of each XML name, which gives the count to compare with nomesXml.
        for (const TypeRecord* r : cls)
            nomes.insert(r->xmlName());
        EXPECT_EQ(cls.size(), c.classes);
        EXPECT_EQ(nomes.size(), c.nomesXml);
        EXPECT_EQ(registros(modulo, TypeInfo::Kind::Array).size(), c.arranjos);
        EXPECT_EQ(registros(modulo, TypeInfo::Kind::Enumeration).size(), c.enumeracoes);
        EXPECT_EQ(registros(modulo, TypeInfo::Kind::Alias).size(), c.aliases);
        classes += c.classes;
        arranjos += c.arranjos;
        enumeracoes += c.enumeracoes;
        aliases += c.aliases;
    }
    // The class column adds up as 468 + 174 + 238 + 94 + 88 + 35 + 4 + 2 + 1 + 1 = 1105. A row
    // edited without its total fails here.
    EXPECT_EQ(classes, 1105);
    EXPECT_EQ(arranjos, 223);
    EXPECT_EQ(enumeracoes, 235);
    EXPECT_EQ(aliases, 2);
    // The registry must hold exactly 1565 records. This catches what the rows cannot see: types of
    // a module absent from the table, or of a kind it does not count.
    EXPECT_EQ(RemClassRegistry().records().size(), std::size_t(1105 + 223 + 235 + 2));
}

// Distinct XML names of the freight classes and arrays, grouped by the modules declaring them.
TEST_F(Catalogo_, FreightNamesByDeclaringModules) {
    // Each key is the set of modules that declare a name, each value the number of such names. The
    // groups agree with the counts per module: those with a C add up to 35 + 10 + 1 + 35 + 25 +
    // 109 = 215, the XML names of WSCargas, and those with an M to 35 + 1 + 10 = 46, those of
    // WSMDFe.
    const QHash<QString, int> classesEsperadas{{"CNTM", 35}, {"CNT", 10}, {"CNM", 1},
                                               {"CT", 35},   {"CN", 25},  {"C", 109},
                                               {"N", 14},    {"T", 34},   {"M", 10}};
    // The same grouping for arrays. Those with an M add up to 11 + 3 + 1 + 1 + 1 = 17, the arrays
    // of WSMDFe in the table of counts.
    const QHash<QString, int> arranjosEsperados{{"CNTM", 11}, {"CNT", 3}, {"CT", 24}, {"CN", 10},
                                                {"C", 39},    {"N", 5},   {"T", 9},   {"M", 3},
                                                {"CM", 1},    {"CTM", 1}, {"NTM", 1}};
    for (auto kind : {TypeInfo::Kind::Class, TypeInfo::Kind::Array}) {
        // A set over the four modules, so a name declared in several of them is counted once.
        QSet<QString> nomes;
        for (const QString& m : kFrete)
            for (const TypeRecord* r : registros(m, kind))
                nomes.insert(kind == TypeInfo::Kind::Class ? r->xmlName() : r->type->name());
        // Each name is turned into its letters and counted under them. Comparing the whole hash
        // also fails on a group that was not expected.
        QHash<QString, int> grupos;
        for (const QString& nome : nomes)
            ++grupos[modulosDe(nome, kind)];
        EXPECT_EQ(grupos, kind == TypeInfo::Kind::Class ? classesEsperadas : arranjosEsperados);
        // The sums of the two tables above: 273 class names and 107 array names.
        EXPECT_EQ(nomes.size(), kind == TypeInfo::Kind::Class ? 273 : 107);
    }
    // Arrays go by type name, so the numbered ArrayOfMotorista2 is a name apart from
    // ArrayOfMotorista, though both have the same XML name.
    EXPECT_EQ(modulosDe("ArrayOfMotorista2", TypeInfo::Kind::Array), "CT");
    EXPECT_EQ(modulosDe("StreamBody", TypeInfo::Kind::Array), "NTM");
    EXPECT_EQ(modulosDe("ValePedagio", TypeInfo::Kind::Class), "CNM");
}

// A class name that one module uses in several XML namespaces, with the number of those
// namespaces. That number fixes which numbered classes must exist.
struct Namesake {
    const char* modulo;
    const char* nome;
    int namespaces;
};

// With n namespaces a name needs 2n classes: the elements take the plain name and the numbers 2 to
// n, the classes with the members take n + 1 to 2n. Pedido in WSCargas has n = 4, so its elements
// are Pedido, Pedido2, Pedido3 and Pedido4, their member classes Pedido5 to Pedido8, and Pedido9
// must not exist.
TEST_F(Catalogo_, NamesakesHaveOneElementAndOneMemberClassPerNamespace) {
    const Namesake casos[] = {
        {"WSCargas", "Pedido", 4},
        {"WSCargas", "Motorista", 3},
        {"WSCargas", "NotaFiscal", 3},
        {"WSCargas", "Protocolos", 2},
        {"WSCargas", "Veiculo", 2},
        {"WSCargas", "CentroResultado", 2},
        {"WSCargas", "BlocoCarregamento", 2},
        {"WSCargas", "Carga", 2},
        {"WSCargas", "CargaCancelamento", 2},
        {"WSCargas", "Empresa", 2},
        {"WSCargas", "Filial", 2},
        {"WSCargas", "Observacao", 2},
        {"WSCargas", "CTe", 2},
        {"WSCargas", "Carregamento", 2},
        {"WSCargas", "Produto", 2},
        {"WSNFe", "Empresa", 2},
        {"WSNFe", "NotaFiscal", 2},
        {"WSCTe", "CTeComplementar", 2},
        {"WSCTe", "Motorista", 2},
        {"WSCTe", "Observacao", 2},
        {"WSCTe", "CTe", 2},
        {"WSCTe", "CentroResultado", 2},
        {"WSMDFe", "Empresa", 2},
        {"WSNFe", "Motorista", 1},
    };
    for (const Namesake& c : casos) {
        SCOPED_TRACE(std::string(c.modulo) + " " + c.nome);
        const QString nome = QString::fromLatin1(c.nome);
        const int n = c.namespaces;
        QSet<QString> namespaces;
        for (int k = 1; k <= n; ++k) {
            // The first element has no number; the second is already number 2. For Motorista with
            // n = 3, k = 2 gives Motorista2, whose member class is number 3 + 2, Motorista5.
            const QString elemento = k == 1 ? nome : nome + QString::number(k);
            const ClassInfo* e = classe(c.modulo, elemento.toLatin1().constData());
            const ClassInfo* m =
                classe(c.modulo, (nome + QString::number(n + k)).toLatin1().constData());
            // Stops the test before the pointers are used, since classe returns null for a missing
            // name.
            ASSERT_TRUE(e && m);
            // The element derives from its member class and adds nothing of its own, so the
            // members are declared in one place.
            EXPECT_EQ(e->parent(), m);
            EXPECT_TRUE(e->ownMembers().empty());
            const TypeRecord* re = RemClassRegistry().find(e);
            const TypeRecord* rm = RemClassRegistry().find(m);
            // The two classes carry the plain name in different fields: the element as
            // internalName, with no externalName, and the member class as externalName beside its
            // own numbered internalName. Pedido2 therefore has internalName Pedido, and its member
            // class Pedido6 has externalName Pedido.
            EXPECT_EQ(re->internalName, nome);
            EXPECT_TRUE(re->externalName.isEmpty());
            EXPECT_EQ(rm->internalName, m->name());
            EXPECT_EQ(rm->externalName, nome);
            // Element and member class share a namespace, so each pair adds one entry to the set,
            // and n distinct entries show that no two pairs share theirs.
            EXPECT_EQ(re->ns, rm->ns);
            namespaces.insert(re->ns);
        }
        EXPECT_EQ(namespaces.size(), n);
        // The next number must be free, or there would be more classes than n accounts for. The
        // registry is asked directly because tipo would record the expected absence as a failure.
        EXPECT_EQ(RemClassRegistry().findType(QString::fromLatin1(c.modulo),
                                              nome + QString::number(2 * n + 1)),
                  nullptr);
    }
}

TEST_F(Catalogo_, NamesakeArraysHoldTheirMemberClassUnderThePlainName) {
    // An array, the type of its items and the XML name it is written under. The names of arranjo
    // and item are those in the registry, numbers included.
    struct Caso {
        const char* modulo;
        const char* arranjo;
        const char* item;
        const char* nomeXml;
    };
    // An array's number does not give its item's number: in WSCargas ArrayOfMotorista2 holds
    // Motorista6 and ArrayOfMotorista3 holds Motorista5. Nor is a final digit always a mark of a
    // namesake: ArrayOfTable1 keeps it in its XML name. This is why the pairs are written out
    // instead of computed.
    const Caso casos[] = {
        {"WSCargas", "ArrayOfMotorista", "Motorista4", "ArrayOfMotorista"},
        {"WSCargas", "ArrayOfMotorista2", "Motorista6", "ArrayOfMotorista"},
        {"WSCargas", "ArrayOfMotorista3", "Motorista5", "ArrayOfMotorista"},
        {"WSCTe", "ArrayOfMotorista2", "Motorista4", "ArrayOfMotorista"},
        {"WSCargas", "ArrayOfPedido4", "Pedido8", "ArrayOfPedido"},
        {"WSNFe", "ArrayOfNotaFiscal2", "NotaFiscal4", "ArrayOfNotaFiscal"},
        {"ApisulLog", "ArrayOfMotoristaModeloIntegracao", "MotoristaModeloIntegracao2",
         "ArrayOfMotoristaModeloIntegracao"},
        {"WSIntegracaoRavex", "ArrayOfAnomalia2", "Anomalia", "ArrayOfAnomalia"},
        {"WSIntegracaoRavex", "ArrayOfTable1", "Table1", "ArrayOfTable1"},
        {"WS_PamCard", "responseTO", "fieldTO", "responseTO"},
        {"WSCargas", "ArrayOfDiaSemana", "DiaSemana", "ArrayOfDiaSemana"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modulo) + " " + c.arranjo);
        const auto* a = static_cast<const ArrayInfo*>(tipo(c.modulo, c.arranjo));
        ASSERT_EQ(a->kind(), TypeInfo::Kind::Array);
        // A null item type means plain values. The arrays listed here hold registered types, and
        // the checks below use the item.
        ASSERT_NE(a->itemType(), nullptr);
        EXPECT_EQ(a->itemType()->name(), c.item);
        EXPECT_EQ(RemClassRegistry().find(a)->xmlName(), c.nomeXml);
        // The array must be in its item's namespace; this shows that a numbered array was paired
        // with the right namesake.
        EXPECT_EQ(RemClassRegistry().find(a)->ns, RemClassRegistry().find(a->itemType())->ns);
    }
    // Every array of every module holds a registered type, or plain values.
    for (const TypeRecord& r : RemClassRegistry().records())
        if (r.type->kind() == TypeInfo::Kind::Array) {
            const auto* a = static_cast<const ArrayInfo*>(r.type);
            // Arrays of plain values have no type to look up, so they are skipped.
            if (a->itemType()) {
                EXPECT_NE(RemClassRegistry().find(a->itemType()), nullptr)
                    << a->name().toStdString();
            }
        }
}

// Follows the namesakes through to the XML: three classes with different names in the registry
// must come out as the same element name, told apart by namespace alone.
TEST_F(Catalogo_, ThreeMotoristaClassesSerialiseUnderOneNameInThreeNamespaces) {
    XmlSerializer serializador;
    QSet<QString> namespaces;
    // With three namespaces for this name, the plain name and the numbers 2 and 3 are the
    // elements; 4 to 6 are their member classes.
    for (const char* nome : {"Motorista", "Motorista2", "Motorista3"}) {
        const std::unique_ptr<TRemotable> objeto = classe("WSCargas", nome)->create();
        QXmlStreamReader leitor(serializador.toXml(*objeto));
        // Moves the reader to the root element; before this it has no name or namespace to give.
        ASSERT_TRUE(leitor.readNextStartElement());
        EXPECT_EQ(leitor.name(), QStringLiteral("Motorista"));
        EXPECT_TRUE(leitor.namespaceUri().startsWith(kContrato));
        // The reader hands out a view tied to itself, and it is gone at the end of this round, so
        // the set needs a string of its own.
        namespaces.insert(leitor.namespaceUri().toString());
    }
    EXPECT_EQ(namespaces.size(), 3);
}

// An XML name does not identify a type without its module: ValePedagio has one namespace in
// WSCargas and another in WSNFe and WSMDFe. Code that merged the modules' types by name alone
// would mix the two.
TEST_F(Catalogo_, SameXmlNameStandsForDifferentTypesAcrossModules) {
    const QString carga = RemClassRegistry().find(classe("WSCargas", "ValePedagio"))->ns;
    EXPECT_EQ(carga, kContrato + "Dominio.ObjetosDeValor.WebService.Carga");
    for (const char* modulo : {"WSNFe", "WSMDFe"})
        EXPECT_EQ(RemClassRegistry().find(classe(modulo, "ValePedagio"))->ns,
                  kContrato + "Dominio.ObjetosDeValor.MDFe");
    EXPECT_EQ(RemClassRegistry().find(classe("WSCargas", "RetornoOfboolean"))->ns,
              kContrato + "SGT.WebService");
    // Types from outside the contract keep their own namespaces and do not start with kContrato.
    EXPECT_EQ(RemClassRegistry().find(tipo("WSNFe", "StreamBody"))->ns,
              "http://schemas.microsoft.com/Message");
    EXPECT_EQ(RemClassRegistry().find(tipo("WSCTe", "ArrayOfstring"))->ns,
              "http://schemas.microsoft.com/2003/10/Serialization/Arrays");
}

TEST_F(Catalogo_, ClassHierarchy) {
    // Inheritance runs between member classes, the ones with a number. Together with the next
    // check the chain is SMPModeloIntegracao, SMPModeloIntegracao2, BaseModeloIntegracao2, so the
    // element reaches the base's members through its own member class.
    EXPECT_EQ(classe("ApisulLog", "SMPModeloIntegracao2")->parent(),
              classe("ApisulLog", "BaseModeloIntegracao2"));
    EXPECT_EQ(classe("ApisulLog", "SMPModeloIntegracao")->parent(),
              classe("ApisulLog", "SMPModeloIntegracao2"));
    // Asks for an ancestor at any depth, where the checks around it ask for the direct parent.
    EXPECT_TRUE(classe("ApisulLog", "RetornoInsereSMP2")
                    ->inheritsFrom(classe("ApisulLog", "RetornoModelo2")));
    EXPECT_EQ(classe("ApisulLog", "RetornoMensagemModelo2")->parent(),
              classe("ApisulLog", "RetornoModelo2"));
    EXPECT_EQ(classe("U_WSIntegracaoCTF", "ParametrosCopia")->parent(),
              classe("U_WSIntegracaoCTF", "VO"));
    EXPECT_TRUE(classe("U_WSIntegracaoCTF", "SoapLogin2")->isHeader());
    EXPECT_FALSE(classe("U_WSIntegracaoCTF", "VO")->isHeader());
    // These classes have no parent at all, so here the pair of element and member class does not
    // apply: ReturnDataset2 is a separate class, not the base of ReturnDataset, though both have
    // the same XML name.
    EXPECT_EQ(classe("WSIntegracaoRavex", "ReturnDataset")->parent(), nullptr);
    EXPECT_EQ(classe("WSIntegracaoRavex", "ReturnDataset2")->parent(), nullptr);
    EXPECT_EQ(classe("WSIntegracaoRavex", "Table1")->parent(), nullptr);
    EXPECT_EQ(RemClassRegistry().find(classe("WSIntegracaoRavex", "ReturnDataset2"))->xmlName(),
              "ReturnDataset");

    // Only the header class and its element derive from the SOAP header base.
    int cabecalhos = 0;
    // Walks the whole registry, so a class of any module that became a header by mistake would
    // change the count.
    for (const TypeRecord& r : RemClassRegistry().records())
        if (r.type->kind() == TypeInfo::Kind::Class &&
            static_cast<const ClassInfo*>(r.type)->isHeader())
            ++cabecalhos;
    EXPECT_EQ(cabecalhos, 2);
}

// Compares the full list of property records, in registration order, so an extra, missing or moved
// one fails.
TEST_F(Catalogo_, ArrayMembersRenameTheirItems) {
    QStringList renomeacoes;
    // Puts each record in one line as class, member and attributes. The class is the one that
    // declares the member, which is why the list shows SMPModeloIntegracao2 and not the element
    // SMPModeloIntegracao.
    for (const PropertyRecord& p : RemClassRegistry().properties())
        renomeacoes << p.cls->name() + "." + p.member + " " + p.attributes;
    EXPECT_EQ(
        renomeacoes,
        QStringList(
            {"SMPModeloIntegracao2.Motoristas [ArrayItemName=\"MotoristaModeloIntegracao\"]",
             "SMPModeloIntegracao2.Pontos [ArrayItemName=\"SMPPontoModeloIntegracao\"]",
             "SMPModeloIntegracao2.Rastreadores [ArrayItemName=\"RastreadorModeloIntegracao\"]",
             "SMPModeloIntegracao2.Veiculos [ArrayItemName=\"VeiculoModeloIntegracao\"]",
             "requestTO.fields [ArrayItemName=\"fields\"]"}));
}

// One enumeration name, the letters of the freight modules that declare it, as modulosDe returns
// them, and its number of members.
struct EnumeracaoEsperada {
    const char* nome;
    const char* modulos;
    int membros;
};

// Modules and member counts of the 106 enumeration names.
TEST_F(Catalogo_, EnumerationsInTheirModulesWithTheSameMembersEverywhere) {
    // The letters are compared as text, so they must be in the order CNTM. UnidadeMedida and
    // UnidadeMedida2 have a row each because the rows go by name in the registry, not by XML name.
    const EnumeracaoEsperada tabela[] = {
        {"AcondicionamentoCarga", "C", 6},
        {"ClassificacaoNFe", "CN", 9},
        {"DiaSemana", "C", 7},
        {"DirecaoViagemMultimodal", "CNTM", 5},
        {"Escolaridade", "CNTM", 7},
        {"EstadoCivil", "CNTM", 6},
        {"FerroviaResponsavel", "CT", 2},
        {"FormaAverbacaoCTE", "CNT", 2},
        {"FretePrepaid", "C", 3},
        {"IndicadorIE", "CNTM", 3},
        {"IndicativoColetaEntrega", "C", 3},
        {"InformacaoManuseio", "CT", 16},
        {"IntegradoraAverbacao", "T", 6},
        {"ModalidadePagamentoFrete", "CN", 4},
        {"ModalPropostaMultimodal", "CNTM", 5},
        {"ModeloNotaFiscal", "CT", 2},
        {"ModoCompraValePedagioTarget", "CNTM", 4},
        {"OpcaoSimNao", "CT", 3},
        {"OrgaoEmissorRG", "CNTM", 17},
        {"PagamentoMaritimo", "C", 4},
        {"ParametroRateioFormula", "CNTM", 12},
        {"RegimeTributario", "CNTM", 4},
        {"ResponsavelSeguro", "T", 2},
        {"RetornoSolicitacaoCancelamento", "CN", 4},
        {"SeguradoraAverbacao", "T", 6},
        {"SituacaoAlteracaoPedido", "C", 4},
        {"SituacaoAverbacaoFechamento", "T", 4},
        {"SituacaoCancelamentoCarga", "C", 14},
        {"SituacaoCanhoto", "CN", 9},
        {"SituacaoCarga", "C", 17},
        {"SituacaoCTeSefaz", "CT", 18},
        {"SituacaoDigitalizacaoCanhoto", "CN", 6},
        {"SituacaoDocumento", "T", 4},
        {"SituacaoFatura", "T", 9},
        {"SituacaoFilial", "CN", 9},
        {"SituacaoNFeSefaz", "CN", 3},
        {"SituacaoRetornoFreteRota", "C", 6},
        {"SituacaoTrackingDocumentacao", "C", 3},
        {"StatusAverbacaoCTe", "CT", 8},
        {"StatusCCe", "T", 5},
        {"StatusEXP", "C", 8},
        {"StatusMDFe", "CTM", 13},
        {"StatusNfe", "N", 2},
        {"StatusPedidoEmbarcador", "C", 8},
        {"StatusTitulo", "T", 7},
        {"TipoAmbiente", "CT", 3},
        {"TipoArea", "C", 3},
        {"TipoAverbacaoCTe", "CT", 2},
        {"TipoCalculoCargaFracionada", "C", 3},
        {"TipoCampoCCe", "T", 5},
        {"TipoCancelamentoCarga", "C", 2},
        {"TipoCanhoto", "CN", 5},
        {"TipoCarroceria", "CNTM", 8},
        {"TipoCobrancaMultimodal", "CNTM", 6},
        {"TipoComercial", "C", 9},
        {"TipoComponenteFrete", "CNT", 13},
        {"TipoCompraValePedagio", "NM", 4},
        {"TipoContaBanco", "CNTM", 4},
        {"TipoCTE", "CT", 5},
        {"TipoDocumentoAnulacao", "CT", 3},
        {"TipoDocumentoAverbacao", "CN", 2},
        {"TipoDocumentoCTe", "CT", 3},
        {"TipoDocumentoRetorno", "TM", 4},
        {"TipoEmbarcacao", "CNTM", 56},
        {"TipoEmissaoCTeDocumentos", "CNTM", 6},
        {"TipoFavorecidoCIOT", "CNTM", 2},
        {"TipoFilial", "CN", 3},
        {"TipoIMO", "C", 3},
        {"TipoImpressao", "CT", 2},
        {"TipoInclusaoPedagioBaseCalculoICMS", "CNM", 3},
        {"TipoIntegracao", "C", 117},
        {"TipoModal", "CT", 7},
        {"TipoModalMDFe", "M", 3},
        {"TipoModeloVeicularCarga", "CNTM", 5},
        {"TipoMotorista", "CNTM", 3},
        {"TipoNotaFiscalIntegrada", "N", 2},
        {"TipoOperacaoNotaFiscal", "CN", 2},
        {"TipoOutroDocumento", "CT", 3},
        {"TipoPagamento", "CNT", 3},
        {"TipoPagamentoCIOT", "CNTM", 4},
        {"TipoParentesco", "CNTM", 18},
        {"TipoPedido", "C", 3},
        {"TipoPessoa", "CNTM", 2},
        {"TipoProbe", "C", 3},
        {"TipoPropostaFeeder", "CNT", 4},
        {"TipoPropostaMultimodal", "CNTM", 9},
        {"TipoPropriedadeContainer", "CNT", 3},
        {"TipoPropriedadeVeiculo", "CNTM", 2},
        {"TipoProprietarioVeiculo", "CNTM", 3},
        {"TipoRateioProdutos", "C", 3},
        {"TipoRodado", "CNTM", 7},
        {"TipoSeguro", "CT", 6},
        {"TipoServico", "CT", 8},
        {"TipoServicoCarga", "CN", 9},
        {"TipoServicoMultimodal", "CNTM", 7},
        {"TipoTipoSubareaCliente", "C", 6},
        {"TipoTomador", "CNT", 7},
        {"TipoTrackingDocumentacao", "C", 3},
        {"TipoTrafego", "CT", 4},
        {"TipoUltimoPontoRoteirizacao", "C", 4},
        {"TipoVeiculo", "CNTM", 2},
        {"UnidadeDeMedidaCTeAereo", "CT", 5},
        {"UnidadeMedida", "NM", 7},
        {"UnidadeMedida2", "CT", 7},
        {"UsoMaterial", "CN", 4},
        {"Vazio", "C", 3},
    };
    // Their members name the platform's partners; the library does not carry them.
    const QStringList semMembros{"TipoIntegracao", "TipoComercial"};
    // Guards the table itself: a row lost in an edit would otherwise just leave its enumeration
    // untested.
    ASSERT_EQ(std::size(tabela), 106u);
    for (const EnumeracaoEsperada& e : tabela) {
        SCOPED_TRACE(e.nome);
        const QString nome = QString::fromLatin1(e.nome);
        EXPECT_EQ(modulosDe(nome, TypeInfo::Kind::Enumeration), e.modulos);
        // The first module that declares the enumeration becomes the reference for the others. For
        // "TM" that is WSCTe, and WSMDFe is compared with it.
        const EnumInfo* primeira = nullptr;
        for (const QString& m : kFrete) {
            // A class may have the name in a module that does not declare the enumeration.
            const TypeInfo* t = RemClassRegistry().findType(m, nome);
            // This happens with UnidadeMedida, which is a class in WSCargas and an enumeration in
            // WSNFe. Without the check on the kind, the cast below would treat a class as an
            // enumeration.
            if (!t || t->kind() != TypeInfo::Kind::Enumeration)
                continue;
            const auto* en = static_cast<const EnumInfo*>(t);
            if (!primeira)
                primeira = en;
            // Compares the lists in order, not just as sets, because a member's position is its
            // ordinal.
            EXPECT_EQ(en->members(), primeira->members()) << m.toStdString();
            EXPECT_EQ(RemClassRegistry().find(en)->ns, RemClassRegistry().find(primeira)->ns);
        }
        // Stops here if no module declared the enumeration, since the checks below read from it.
        ASSERT_NE(primeira, nullptr);
        // The two names in semMembros must be registered empty whatever their row says:
        // TipoIntegracao has 117 in the table and is expected to have 0, while Vazio has 3 and is
        // expected to have 3.
        EXPECT_EQ(primeira->members().size(), semMembros.contains(nome) ? 0 : e.membros);
        // A set drops repeated names, so equal sizes mean that no member appears twice and a name
        // leads to a single ordinal.
        EXPECT_EQ(QSet<QString>(primeira->members().begin(), primeira->members().end()).size(),
                  primeira->members().size());
    }
}

TEST_F(Catalogo_, EnumerationFacts) {
    const auto* conta = static_cast<const EnumInfo*>(tipo("WSCargas", "TipoContaBanco"));
    // The order fixes the ordinals: Nenhum is 0, Corrente 1, Poupança 2 and Salario 3. The test of
    // accented members relies on the 2.
    EXPECT_EQ(conta->members(),
              QStringList({"Nenhum", "Corrente", QString::fromUtf8("Poupança"), "Salario"}));
    const auto* embarcacao = static_cast<const EnumInfo*>(tipo("WSCTe", "TipoEmbarcacao"));
    // The ordinal by which the test of accented members sets this value. The accent is part of the
    // name looked up.
    EXPECT_EQ(embarcacao->ordinalOf(QString::fromUtf8("LançamentoDeLinhas")), 50);
    EXPECT_EQ(embarcacao->members().first(), "Nenhum");
    EXPECT_EQ(embarcacao->members().last(), "Psv");

    // UnidadeMedida2 is the same XML type as UnidadeMedida, renamed where a class took the name.
    const auto* medida = static_cast<const EnumInfo*>(tipo("WSNFe", "UnidadeMedida"));
    const auto* medida2 = static_cast<const EnumInfo*>(tipo("WSCargas", "UnidadeMedida2"));
    EXPECT_EQ(medida->members(), QStringList({"M3", "KG", "TON", "UN", "LT", "MMBTU", "M3_ST"}));
    EXPECT_EQ(medida2->members(), medida->members());
    EXPECT_EQ(RemClassRegistry().find(medida2)->xmlName(), "UnidadeMedida");
    EXPECT_EQ(RemClassRegistry().find(medida2)->ns, RemClassRegistry().find(medida)->ns);
    // In WSCargas the number 2 belongs to the enumeration, so the class UnidadeMedida has number 3
    // as its member class, where a name with one namespace would otherwise have number 2.
    EXPECT_EQ(classe("WSCargas", "UnidadeMedida")->parent(), classe("WSCargas", "UnidadeMedida3"));
    // In WSMDFe the enumeration keeps its plain name, so there must be no numbered one.
    EXPECT_EQ(RemClassRegistry().findType("WSMDFe", "UnidadeMedida2"), nullptr);

    EXPECT_EQ(RemClassRegistry().find(tipo("WSCTe", "TipoDocumentoRetorno"))->ns,
              kContrato + "Dominio.ObjetosDeValor.Embarcador.Enumeradores");
    EXPECT_EQ(RemClassRegistry().find(tipo("WSMDFe", "StatusMDFe"))->ns,
              kContrato + "Dominio.Enumeradores");
}

// An enumeration value travels under its member's own name, accents included.
TEST_F(Catalogo_, AccentedMembersAreWrittenAsSpelled) {
    // A registry of the test's own, so the class made here does not enter the shared one, whose
    // exact totals other tests check. The enumerations still come from the shared registry.
    RemotableTypeRegistry registro;
    ClassInfo* conta = registro.defineClass("teste", "Conta", nullptr);
    // The members refer to their enumerations, which is what lets a value be set by name or by
    // ordinal and written by name.
    conta->setMembers(
        {{"Tipo", ValueKind::Enumeration, IS_OPTN, tipo("WSCargas", "TipoContaBanco")},
         {"Embarcacao", ValueKind::Enumeration, IS_OPTN, tipo("WSCargas", "TipoEmbarcacao")}});
    registro.registerClass(conta, "urn:teste", "Conta");
    const std::unique_ptr<TRemotable> objeto = conta->create();
    // One value is set by name and the other by ordinal, to cover both ways in. The name is turned
    // into its position, so reading it back as a number gives 2.
    objeto->setValue("Tipo", QString::fromUtf8("Poupança"));
    objeto->setValue("Embarcacao", 50);
    EXPECT_EQ(objeto->value("Tipo").toInt(), 2);

    QByteArray xml;
    QXmlStreamWriter escritor(&xml);
    // The serializer is given the local registry, where Conta was registered.
    XmlSerializer(registro).write(escritor, *objeto);
    // The signs on both sides pin the whole text of the element, so neither a number nor a longer
    // name would match. The comparison is made on UTF-8 bytes.
    EXPECT_TRUE(xml.contains(QString::fromUtf8(">Poupança</").toUtf8())) << xml.constData();
    EXPECT_TRUE(xml.contains(QString::fromUtf8(">LançamentoDeLinhas</").toUtf8()))
        << xml.constData();
    // A name must match to the letter: without its cedilla it is not a member, and it is refused
    // when set, not when written.
    EXPECT_THROW(objeto->setValue("Tipo", "Poupanca"), plat::Exception);
    // The ordinals run from 0 to 3, so 4 is the first one out of range.
    EXPECT_THROW(objeto->setValue("Tipo", 4), plat::Exception);
}

} // namespace
