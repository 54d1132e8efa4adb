// The generic data object: specified flags, stored tests, ownership and what the serialiser
// writes of it.
#include "services/Servicos.h"

#include "platform/app/Exceptions.h"
#include "platform/soap/Remotable.h"
#include "platform/soap/RemotableTypeRegistry.h"
#include "platform/soap/XmlSerializer.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace plat::soap;

namespace {

// Every test starts by calling Servicos::Registrar, since criar finds classes by name in the
// registry and throws for a class it cannot find there.
class Remotable_ : public ::testing::Test {
protected:
    void SetUp() override { Servicos::Registrar(); }

    // Builds an object from its registered module and class name. The kind is checked before the
    // static_cast because only a TypeInfo of kind Class may be treated as a ClassInfo. An unknown
    // name throws, so a misspelt class fails the test at once instead of handing it a null
    // pointer.
    static std::unique_ptr<TRemotable> criar(const char* modulo, const char* classe) {
        const TypeInfo* t = RemClassRegistry().findType(QString::fromLatin1(modulo), classe);
        if (!t || t->kind() != TypeInfo::Kind::Class)
            throw plat::Exception(QStringLiteral("no class ") + classe);
        return static_cast<const ClassInfo*>(t)->create();
    }

    // Makes n separate objects for setElements, which takes the vector over by move. The module is
    // fixed to ApisulLog; the WS_PamCard test builds its own array for that reason.
    static std::vector<std::unique_ptr<TRemotable>> varios(const char* classe, int n) {
        std::vector<std::unique_ptr<TRemotable>> lista;
        for (int i = 0; i < n; ++i)
            lista.push_back(criar("ApisulLog", classe));
        return lista;
    }
};

// Child elements of the root: "name=text" for leaves, "name{...}" for nested elements.
QStringList filhos(const QString& xml, QString* raiz = nullptr, QString* ns = nullptr) {
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement())
        return {QStringLiteral("<no root>")};
    if (raiz)
        *raiz = r.name().toString();
    if (ns)
        *ns = r.namespaceUri().toString();
    QStringList lista;
    // readNextStartElement returns false at the root's end tag, which ends the loop. The inner
    // loop must therefore consume each child up to and including its own end tag.
    while (r.readNextStartElement()) {
        const QString nome = r.name().toString();
        QStringList internos;
        QString texto;
        // The depth starts at 1 for the child already entered and reaches 0 at its end tag. Names
        // from all levels go into one flat list, so <fields><fields><key/></fields></fields> gives
        // "fields{fields,key}". The atEnd test stops the loop on a document that breaks off early.
        for (int profundidade = 1; profundidade > 0 && !r.atEnd();) {
            r.readNext();
            if (r.isCharacters()) {
                texto += r.text();
            } else if (r.isStartElement()) {
                internos << r.name().toString();
                ++profundidade;
            } else if (r.isEndElement()) {
                --profundidade;
            }
        }
        // Text is dropped as soon as the child holds any element, so an expectation on a nested
        // child checks names only.
        lista << (internos.isEmpty() ? nome + "=" + texto : nome + "{" + internos.join(',') + "}");
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return lista;
}

TEST_F(Remotable_, FreshObjectWritesNoMemberUntilOneIsSet) {
    const auto smp = criar("ApisulLog", "SMPModeloIntegracao2");
    ASSERT_EQ(smp->members().size(), 20u);
    for (std::size_t i = 0; i < smp->members().size(); ++i)
        EXPECT_FALSE(smp->stored(int(i))) << smp->members()[i]->name.toStdString();
    EXPECT_EQ(smp->value("AnoSMP").toInt(), 0);
    EXPECT_EQ(smp->value("CNPJEmbarcador").toString(), "");
    // An unset date reads as a null pointer, while an unset array reads as length 0 and an unset
    // plain member as zero or empty text.
    EXPECT_EQ(smp->dateTime("DataInicioViagem"), nullptr);
    EXPECT_EQ(smp->length("Motoristas"), 0);

    XmlSerializer serializador;
    QString raiz, ns;
    EXPECT_EQ(filhos(serializador.toXml(*smp), &raiz, &ns), QStringList());
    // The root carries the XML name, without the trailing 2 of the class name it was created
    // under.
    EXPECT_EQ(raiz, "SMPModeloIntegracao");
    EXPECT_EQ(ns, "http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo");

    // Writing the zero it already holds still marks it specified.
    smp->setValue("AnoSMP", 0);
    EXPECT_TRUE(smp->isSpecified("AnoSMP"));
    EXPECT_FALSE(smp->isSpecified("IdSMP"));
    EXPECT_EQ(filhos(serializador.toXml(*smp)), QStringList({"AnoSMP=0"}));

    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
    // would turn it into 9007199254740992 and fail the comparison below.
    smp->setValue("IdSMP", qlonglong(9007199254740993));
    smp->setDateTime("DataInicioViagem", std::make_unique<TXSDateTime>(
                                             QDateTime(QDate(2024, 2, 29), QTime(13, 5), Qt::UTC)));
    smp->setValue("Status", QString::fromUtf8("Em trânsito"));
    // The order written is not the order of assignment: IdSMP was set before DataInicioViagem but
    // comes after it.
    EXPECT_EQ(filhos(serializador.toXml(*smp)),
              QStringList({"AnoSMP=0", "DataInicioViagem=2024-02-29T13:05:00.000Z",
                           "IdSMP=9007199254740993", QString::fromUtf8("Status=Em trânsito")}));
}

TEST_F(Remotable_, ArrayMembersWriteTheirItemsUnderTheRenamedElement) {
    const auto smp = criar("ApisulLog", "SMPModeloIntegracao2");
    smp->setElements("Motoristas", varios("MotoristaModeloIntegracao2", 2));
    EXPECT_EQ(filhos(XmlSerializer().toXml(*smp)),
              QStringList({"Motoristas{MotoristaModeloIntegracao,MotoristaModeloIntegracao}"}));

    const auto pedido = criar("WS_PamCard", "requestTO");
    std::vector<std::unique_ptr<TRemotable>> campos;
    for (const char* chave : {"viagem.id", "viagem.cartao"}) {
        auto campo = criar("WS_PamCard", "fieldTO");
        campo->setValue("key", chave);
        campos.push_back(std::move(campo));
    }
    pedido->setElements("fields", std::move(campos));
    const QString xml = XmlSerializer().toXml(*pedido);
    // The item element has the same name as the member around it. The outer "fields" holds two
    // inner ones with a key each, which the flat list shows as fields,key,fields,key.
    EXPECT_EQ(filhos(xml), QStringList({"fields{fields,key,fields,key}"}));
    // Unqualified members carry no namespace of their own.
    EXPECT_TRUE(xml.contains(QStringLiteral("<fields><fields><key>viagem.id</key></fields>")))
        << xml.toStdString();
}

TEST_F(Remotable_, PlainMembersAreAlwaysWritten) {
    const auto copia = criar("U_WSIntegracaoCTF", "ParametrosCopia");
    copia->setValue("CodTemplate", 7);
    // Only CodTemplate was set, yet the two other members are written with their zeros, unlike
    // those of SMPModeloIntegracao2.
    EXPECT_EQ(filhos(XmlSerializer().toXml(*copia)),
              QStringList({"Ponteiro=0", "CodTemplate=7", "QtdRegistro=0"}));

    const auto cep = criar("WS_CEP", "CepStruct");
    EXPECT_EQ(filhos(XmlSerializer().toXml(*cep)).size(), 6);

    const auto login = criar("U_WSIntegracaoCTF", "SoapLogin");
    EXPECT_NE(dynamic_cast<TSOAPHeader*>(login.get()), nullptr);
    login->setValue("login", "operador");
    EXPECT_EQ(filhos(XmlSerializer().toXml(*login)), QStringList({"login=operador"}));
}

TEST_F(Remotable_, XmlDocumentMemberIsCopiedAsItStands) {
    const auto dataset = criar("WSIntegracaoRavex", "ReturnDataset2");
    // The member counts as specified before anything has been assigned to it.
    EXPECT_TRUE(dataset->isSpecified("schema"));
    dataset->setXml("schema", std::make_unique<TXMLData>(
                                  "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                  "<xs:element name=\"Table1\"/></xs:schema>"));
    // The first "schema" is the member and the second is the root of the stored document. The
    // reader gives local names, so the xs prefix does not appear.
    EXPECT_EQ(filhos(XmlSerializer().toXml(*dataset)), QStringList({"schema{schema,element}"}));

    // Malformed text is accepted when it is stored and refused only when the object is serialised,
    // so the throw is expected from toXml.
    dataset->setXml("schema", std::make_unique<TXMLData>("<unclosed>"));
    EXPECT_THROW(XmlSerializer().toXml(*dataset), plat::Exception);
}

TEST_F(Remotable_, DestructionFreesEveryOwnedObject) {
    // The counter covers all living instances, so the test compares against its value at the start
    // rather than against zero.
    const int antes = TRemotable::instances();
    {
        auto smp = criar("ApisulLog", "SMPModeloIntegracao2");
        smp->setElements("Motoristas", varios("MotoristaModeloIntegracao2", 3));
        smp->setElements("Pontos", varios("SMPPontoModeloIntegracao2", 2));
        smp->setElements("Veiculos", varios("VeiculoModeloIntegracao2", 1));
        smp->setDateTime("DataInicioViagem", std::make_unique<TXSDateTime>());
        // One parent plus 3 + 2 + 1 elements makes 7; the TXSDateTime adds nothing to this count.
        EXPECT_EQ(TRemotable::instances(), antes + 7);
        EXPECT_EQ(smp->length("Motoristas"), 3);
        EXPECT_NE(smp->element("Motoristas", 2), nullptr);

        // A new array replaces the old one, which goes with its elements.
        smp->setElements("Pontos", varios("SMPPontoModeloIntegracao2", 1));
        // Two Pontos go and one comes: 7 - 2 + 1 = 6.
        EXPECT_EQ(TRemotable::instances(), antes + 6);
    }
    EXPECT_EQ(TRemotable::instances(), antes);

    // Unset members, and an element class of an empty member class, destroy cleanly.
    criar("ApisulLog", "SMPModeloIntegracao").reset();
    criar("WSCargas", "Pedido3").reset();
    EXPECT_EQ(TRemotable::instances(), antes);
}

TEST_F(Remotable_, MembersRefuseWhatTheyCannotHold) {
    const auto smp = criar("ApisulLog", "SMPModeloIntegracao2");
    EXPECT_THROW(smp->setValue("Inexistente", 1), plat::Exception);
    // The value is refused for its size, as the same member takes 0 in the first test.
    EXPECT_THROW(smp->setValue("AnoSMP", 40000), plat::Exception);
    EXPECT_THROW(smp->setValue("IdRota", "doze"), plat::Exception);
    EXPECT_THROW(smp->setValue("Motoristas", 1), plat::Exception);
    EXPECT_THROW(smp->value("DataInicioViagem"), plat::Exception);
    EXPECT_THROW(smp->setElements("Motoristas", varios("VeiculoModeloIntegracao2", 1)),
                 plat::Exception);
    EXPECT_THROW(smp->setValues("Motoristas", {1, 2}), plat::Exception);
    // A refused assignment must leave the flag clear, or the serialiser would write a member that
    // was never really set.
    EXPECT_FALSE(smp->isSpecified("AnoSMP"));
    EXPECT_FALSE(smp->isSpecified("Motoristas"));

    // The element class is accepted where its member class is expected.
    std::vector<std::unique_ptr<TRemotable>> elementos;
    elementos.push_back(criar("ApisulLog", "MotoristaModeloIntegracao"));
    smp->setElements("Motoristas", std::move(elementos));
    EXPECT_EQ(smp->length("Motoristas"), 1);
}

} // namespace
