-- Outgoing and incoming fiscal documents (header and items) and the views of their ICMS
-- lines that the fiscal reports read.

-- Outgoing documents. uf_cliente is the customer's state as printed on the document.
CREATE TABLE brexo_fis.nota_fiscal_saida (
    id_nota_fiscal numeric(12) PRIMARY KEY,
    codigo_empresa numeric(6) NOT NULL REFERENCES brexo_fis.empresa,
    documento      numeric(9) NOT NULL,
    especie        varchar(5) NOT NULL,
    serie          varchar(3) NOT NULL,
    data_emissao   timestamp(0) NOT NULL,
    data_saida     timestamp(0),
    -- electronic document status: A authorised, C cancelled, G denied
    situacao_nfe   varchar(1),
    uf_cliente     varchar(2) REFERENCES brexo_mat.estado,
    UNIQUE (codigo_empresa, especie, serie, documento)
);
CREATE INDEX nota_fiscal_saida_emissao_idx
    ON brexo_fis.nota_fiscal_saida (codigo_empresa, data_emissao);
CREATE INDEX nota_fiscal_saida_saida_idx
    ON brexo_fis.nota_fiscal_saida (codigo_empresa, data_saida);

CREATE TABLE brexo_fis.item_nota_fiscal_saida (
    id_nota_fiscal              numeric(12) NOT NULL
                                REFERENCES brexo_fis.nota_fiscal_saida ON DELETE CASCADE,
    sequencial_item             numeric(4) NOT NULL,
    sequencial_categoria_pedido numeric(10) REFERENCES brexo_ven.categoria_pedido,
    codigo_material             numeric(10) REFERENCES brexo_mat.material,
    codigo_produto              numeric(10),
    descricao                   varchar(120),
    cfop                        numeric(4),
    cst_icms                    varchar(3),
    valor_contabil              numeric(15, 2),
    base_calculo_icms           numeric(15, 2),
    aliquota_icms               numeric(5, 2),
    aliquota_reducao_icms       numeric(7, 4),
    valor_icms                  numeric(15, 2),
    PRIMARY KEY (id_nota_fiscal, sequencial_item)
);
CREATE INDEX item_nota_fiscal_saida_material_idx
    ON brexo_fis.item_nota_fiscal_saida (codigo_material);

-- Incoming documents; data_entrada is the day the goods entered (the booking date).
CREATE TABLE brexo_fis.nota_fiscal_entrada (
    id_nota_fiscal numeric(12) PRIMARY KEY,
    codigo_empresa numeric(6) NOT NULL REFERENCES brexo_fis.empresa,
    cnpj_emitente  varchar(20),
    documento      numeric(9) NOT NULL,
    especie        varchar(5) NOT NULL,
    serie          varchar(3) NOT NULL,
    data_emissao   timestamp(0) NOT NULL,
    data_entrada   timestamp(0),
    situacao_nfe   varchar(1)
);
CREATE INDEX nota_fiscal_entrada_entrada_idx
    ON brexo_fis.nota_fiscal_entrada (codigo_empresa, data_entrada);
CREATE INDEX nota_fiscal_entrada_emissao_idx
    ON brexo_fis.nota_fiscal_entrada (codigo_empresa, data_emissao);

CREATE TABLE brexo_fis.item_nota_fiscal_entrada (
    id_nota_fiscal               numeric(12) NOT NULL
                                 REFERENCES brexo_fis.nota_fiscal_entrada ON DELETE CASCADE,
    sequencial_item              numeric(4) NOT NULL,
    sequencial_categoria_entrada numeric(10) REFERENCES brexo_fis.categoria_entrada,
    codigo_material              numeric(10) REFERENCES brexo_mat.material,
    codigo_produto               numeric(10),
    descricao                    varchar(120),
    cfop                         numeric(4),
    cst_icms                     varchar(3),
    valor_contabil               numeric(15, 2),
    base_calculo_icms            numeric(15, 2),
    aliquota_icms                numeric(5, 2),
    aliquota_reducao_icms        numeric(7, 4),
    valor_icms                   numeric(15, 2),
    PRIMARY KEY (id_nota_fiscal, sequencial_item)
);
CREATE INDEX item_nota_fiscal_entrada_material_idx
    ON brexo_fis.item_nota_fiscal_entrada (codigo_material);

-- One row per item of an outgoing document, with its header and order category.
CREATE VIEW brexo_fis.v_nota_saida_icms WITH (security_invoker = true) AS
SELECT n.id_nota_fiscal,
       i.sequencial_item,
       n.codigo_empresa,
       n.documento,
       n.especie,
       n.serie,
       n.data_emissao,
       n.data_saida AS data_saida_entrada,
       n.situacao_nfe,
       n.uf_cliente,
       i.sequencial_categoria_pedido,
       c.codigo_categoria AS categoria,
       c.descricao AS descricao_categoria_pedido,
       i.codigo_material,
       i.codigo_produto,
       i.descricao,
       i.cfop,
       i.cst_icms,
       i.valor_contabil,
       i.base_calculo_icms,
       i.aliquota_icms,
       i.aliquota_reducao_icms,
       i.valor_icms
  FROM brexo_fis.nota_fiscal_saida n
  JOIN brexo_fis.item_nota_fiscal_saida i ON i.id_nota_fiscal = n.id_nota_fiscal
  LEFT JOIN brexo_ven.categoria_pedido c
         ON c.sequencial_categoria_pedido = i.sequencial_categoria_pedido;

-- One row per item of an incoming document, with its header and entry category.
CREATE VIEW brexo_fis.v_nota_entrada_icms WITH (security_invoker = true) AS
SELECT n.id_nota_fiscal,
       i.sequencial_item,
       n.codigo_empresa,
       n.documento,
       n.especie,
       n.serie,
       n.data_emissao,
       n.data_entrada AS data_saida_entrada,
       n.situacao_nfe,
       i.sequencial_categoria_entrada,
       c.codigo_categoria AS categoria,
       c.descricao AS descricao_categoria_entrada,
       i.codigo_material,
       i.codigo_produto,
       i.descricao,
       i.cfop,
       i.cst_icms,
       i.valor_contabil,
       i.base_calculo_icms,
       i.aliquota_icms,
       i.aliquota_reducao_icms,
       i.valor_icms
  FROM brexo_fis.nota_fiscal_entrada n
  JOIN brexo_fis.item_nota_fiscal_entrada i ON i.id_nota_fiscal = n.id_nota_fiscal
  LEFT JOIN brexo_fis.categoria_entrada c
         ON c.sequencial_categoria_entrada = i.sequencial_categoria_entrada;
