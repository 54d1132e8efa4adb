/*
 * Builds five lookup tables that pair a key with a record of column name, JSON field name and JSON
 * kind. Iniciar turns the constant arrays into maps held in g_mapas, the Mapa functions hand out
 * plain pointers to them, and Finalizar frees them. Two key styles exist: the bank-slip and
 * print-type maps are keyed by column, the other three by JSON field. A position in g_mapas ties
 * each table to its accessor, so the two must change together.
 */
#include "services/UDeDadosParaJSON.h"

#include <array>
#include <atomic>

namespace UDeDadosParaJSON {

namespace {
// Counts the live records across all maps. It is atomic, so records may be created and destroyed
// on different threads without losing a count.
std::atomic<int> g_instancias{0};

// Bank-slip fields: the key is the column name; an empty column names the JSON field only.
struct CampoBoleto {
    // Used twice by mapaDeColunas, as the entry's key and as the record's FNomeColunaDataSet.
    const char* coluna;
    TJSONTipoCampo tipo;
    const char* campoJson;
};
// The row for VALOR becomes an entry with key VALOR whose record holds VALOR, TituloValor and
// tpMoney. It is the one money row; amounts such as DESCONTO and MULTA are declared as text.
const CampoBoleto kBoleto[] = {
    {"LOCAL_PAGAMENTO", tpString, "TituloLocalPagamento"},
    {"CONTA_CORRENTE_DEFAULT", tpString, "CedenteContaNumero"},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", tpString, "CedenteContaNumeroDV"},
    {"ID_ESPECIE_COBRANCA", tpString, "CedenteConvenioNumero"},
    {"CODIGO_BANCO", tpString, "CedenteContaCodigoBanco"},
    {"CNPJ_CLIENTE", tpString, "SacadoCPFCNPJ"},
    {"EMAIL_FINANCEIRO", tpString, "SacadoEmail"},
    {"ENDERECO_NUMERO_PLUGBOLETO", tpString, "SacadoEnderecoNumero"},
    {"BAIRRO", tpString, "SacadoEnderecoBairro"},
    {"CEP", tpString, "SacadoEnderecoCep"},
    {"CIDADE", tpString, "SacadoEnderecoCidade"},
    {"COMPLEMENTO_CEDENTE", tpString, "SacadoEnderecoComplemento"},
    {"ENDERECO", tpString, "SacadoEnderecoLogradouro"},
    {"SacadoEnderecoPais", tpString, "SacadoEnderecoPais"},
    {"UF", tpString, "SacadoEnderecoUf"},
    {"NOME_CLIENTE", tpString, "SacadoNome"},
    {"SacadoTelefone", tpString, "SacadoTelefone"},
    {"SacadoCelular", tpString, "SacadoCelular"},
    {"DATA_EMISSAO", tpString, "TituloDataEmissao"},
    {"DATA_VENCIMENTO", tpString, "TituloDataVencimento"},
    {"NUMERO_TITULO_BANCO", tpString, "TituloNossoNumero"},
    {"NUMERO_TITULO", tpString, "TituloNumeroDocumento"},
    {"VALOR", tpMoney, "TituloValor"},
    {"ACEITE_COBRANCA", tpString, "TituloAceite"},
    {"TituloDocEspecie", tpString, "TituloDocEspecie"},
    {"", tpString, "TituloCodDesconto"},
    {"DATA_DESCONTO", tpString, "TituloDataDesconto"},
    {"DESCONTO", tpString, "TituloValorDescontoTaxa"},
    {"", tpString, "TituloCodDesconto2"},
    {"", tpString, "TituloDataDesconto2"},
    {"", tpString, "TituloValorDescontoTaxa2"},
    {"", tpString, "TituloCodigoJuros"},
    {"", tpString, "TituloDataJuros"},
    {"", tpString, "TituloValorJuros"},
    {"TituloCodigoMulta", tpString, "TituloCodigoMulta"},
    {"TituloDataMulta", tpString, "TituloDataMulta"},
    {"MULTA", tpString, "TituloValorMultaTaxa"},
    {"TituloCodProtesto", tpString, "TituloCodProtesto"},
    {"DIAS_PROTESTO", tpString, "TituloPrazoProtesto"},
    {"", tpString, "TituloCodBaixaDevolucao"},
    {"", tpString, "TituloPrazoBaixa"},
    {"", tpString, "TituloSacadorAvalista"},
    {"", tpString, "TituloSacadorAvalistaEndereco"},
    {"", tpString, "TituloSacadorAvalistaCidade"},
    {"", tpString, "TituloSacadorAvalistaCEP"},
    {"", tpString, "TituloSacadorAvalistaUF"},
    {"", tpString, "TituloInscricaoSacadorAvalista"},
    {"", tpString, "TituloEmissaoBoleto"},
    {"", tpString, "TituloCategoria"},
    {"", tpString, "TituloPostagemBoleto"},
    {"", tpString, "TituloCodEmissaoBloqueto"},
    {"", tpString, "TituloOutrosAcrescimos"},
    {"", tpString, "TituloInformacoesAdicionais"},
    {"", tpString, "TituloInstrucoes"},
    {"", tpString, "TituloParcela"},
    {"", tpString, "TituloVariacaoCarteira"},
    {"", tpString, "TituloCodigoReferencia"},
    {"", tpString, "TituloTipoCobranca"},
};

// A separate map for a single integer field, built like the bank-slip map and so keyed by column
// name.
const CampoBoleto kTipoImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", tpInteger, "TipoImpressao"},
};

// Payee, account and agreement maps: the key is the JSON field; the record carries only the
// kind.
struct Campo {
    // Becomes the entry's key and is not copied into the record, so code that holds just the
    // record cannot tell which field it describes.
    const char* campoJson;
    TJSONTipoCampo tipo;
};
const Campo kCedente[] = {
    {"CedenteRazaoSocial", tpString},
    {"CedenteNomeFantasia", tpString},
    {"CedenteCPFCNPJ", tpString},
    {"CedenteEnderecoLogradouro", tpString},
    {"CedenteEnderecoNumero", tpString},
    {"CedenteEnderecoComplemento", tpString},
    {"CedenteEnderecoBairro", tpString},
    {"CedenteEnderecoCEP", tpString},
    {"CedenteEnderecoCidadeIBGE", tpString},
    {"CedenteTelefone", tpString},
    {"CedenteEmail", tpString},
};
const Campo kConta[] = {
    {"ContaCodigoBanco", tpString},        {"ContaAgencia", tpString},
    {"ContaAgenciaDV", tpString},          {"ContaNumero", tpString},
    {"ContaNumeroDV", tpString},           {"ContaTipo", tpString},
    {"ContaCodigoBeneficiario", tpString}, {"ContaCodigoEmpresa", tpString},
    {"ContaValidacaoAtiva", tpBoolean},    {"ContaImpressaoAtualizada", tpBoolean},
};
// The kind cannot be guessed from the name: ConvenioNumeroRemessa is text, while
// ConvenioDensidaDeRemessa and Conta are integers.
const Campo kConvenio[] = {
    {"ConvenioNumero", tpString},
    {"ConvenioDescricao", tpString},
    {"ConvenioCarteira", tpString},
    {"ConvenioEspecie", tpString},
    {"ConvenioPadraoCNAB", tpString},
    {"ConvenioReiniciarDiariamente", tpBoolean},
    {"ConvenioNumeroRemessa", tpString},
    {"ConvenioUtilizaVan", tpBoolean},
    {"Conta", tpInteger},
    {"ConvenioDensidaDeRemessa", tpInteger},
    {"ConvenioApiId", tpString},
    {"ConvenioApiKey", tpString},
    {"ConvenioApiSecret", tpString},
    {"ConvenioEstacao", tpString},
    {"ConvenioNossoNumeroBanco", tpBoolean},
};

// Maps 1 to 5, in building order.
std::array<std::unique_ptr<TMapaJSON>, 5> g_mapas;

// Takes the array by reference so that N is deduced and a new row needs no count changed. Rows are
// appended in table order, with no check for repeated keys.
template <std::size_t N> std::unique_ptr<TMapaJSON> mapaDeColunas(const CampoBoleto (&campos)[N]) {
    auto mapa = std::make_unique<TMapaJSON>();
    for (const CampoBoleto& c : campos) {
        const QString coluna = QString::fromLatin1(c.coluna);
        mapa->push_back({coluna, std::make_unique<TDeDadosParaJSON>(
                                     coluna, QString::fromLatin1(c.campoJson), c.tipo)});
    }
    return mapa;
}

// Both names in the record stay empty here, unlike in mapaDeColunas. A reader of these maps must
// take the field name from the entry's key.
template <std::size_t N> std::unique_ptr<TMapaJSON> mapaDeCampos(const Campo (&campos)[N]) {
    auto mapa = std::make_unique<TMapaJSON>();
    for (const Campo& c : campos)
        mapa->push_back({QString::fromLatin1(c.campoJson),
                         std::make_unique<TDeDadosParaJSON>(QString(), QString(), c.tipo)});
    return mapa;
}
} // namespace

TDeDadosParaJSON::TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(std::move(ANomeColunaDataSet)), FNomeColunaAPI(std::move(ANomeColunaAPI)),
      FTipoDoCampoJSON(ATipoDoCampoJSon) {
    // Matched by the decrement in the destructor: building the map for kConta raises the count by
    // 10, one per row, and Finalizar takes those 10 off again.
    ++g_instancias;
}

TDeDadosParaJSON::~TDeDadosParaJSON() {
    --g_instancias;
}

int TDeDadosParaJSON::instances() {
    return g_instancias;
}

// Null before Iniciar and after Finalizar, as for the other four accessors. The map stays owned by
// g_mapas, so a caller must not delete it or keep the pointer past Finalizar.
const TMapaJSON* MapaBoleto() {
    return g_mapas[0].get();
}

const TMapaJSON* MapaTipoImpressao() {
    return g_mapas[1].get();
}

const TMapaJSON* MapaCedente() {
    return g_mapas[2].get();
}

const TMapaJSON* MapaConta() {
    return g_mapas[3].get();
}

const TMapaJSON* MapaConvenio() {
    return g_mapas[4].get();
}

void Iniciar() {
    // The first map stands for all five, so a repeated call keeps the existing maps and the
    // pointers already handed out.
    if (g_mapas[0])
        return;
    // The positions must match the accessors: 0 for MapaBoleto, 1 for MapaTipoImpressao, 2 for
    // MapaCedente, 3 for MapaConta and 4 for MapaConvenio.
    g_mapas[0] = mapaDeColunas(kBoleto);
    g_mapas[1] = mapaDeColunas(kTipoImpressao);
    g_mapas[2] = mapaDeCampos(kCedente);
    g_mapas[3] = mapaDeCampos(kConta);
    g_mapas[4] = mapaDeCampos(kConvenio);
}

// Each map, in order, frees its records from the first, then goes itself.
void Finalizar() {
    for (std::unique_ptr<TMapaJSON>& referencia : g_mapas) {
        // Moving the pointer out empties the slot first, so an accessor already returns null while
        // the records are being freed. The empty slots also let Iniciar build again and make a
        // second Finalizar do nothing.
        std::unique_ptr<TMapaJSON> mapa = std::move(referencia);
        if (!mapa)
            continue;
        // Destroys the records while their entries and keys are still in place; the container goes
        // only after the last one.
        for (TEntradaJSON& entrada : *mapa)
            entrada.registro.reset();
        mapa.reset();
    }
}

} // namespace UDeDadosParaJSON
