-- Rules of the own-consumption ICMS reversal, kept by the fiscal staff: which ICMS rules
-- count as own consumption and as effective billing, which entry categories form the
-- booked credit, which order categories are returns, and the materials excluded from a
-- category. A rule listed twice counts twice: nothing forbids it, the reports add what
-- they find.

CREATE SEQUENCE brexo_fis.estorno_regra_seq;

CREATE TABLE brexo_fis.estorno_consumo_proprio (
    id_estorno_consumo_proprio numeric(10) PRIMARY KEY
                               DEFAULT nextval('brexo_fis.estorno_regra_seq'),
    sequencial_item_grupo_icms numeric(10) NOT NULL REFERENCES brexo_ven.item_grupo_icms
);
CREATE INDEX estorno_consumo_proprio_item_idx
    ON brexo_fis.estorno_consumo_proprio (sequencial_item_grupo_icms);

CREATE TABLE brexo_fis.estorno_faturamento_efetivo (
    id_estorno_faturamento_efetivo numeric(10) PRIMARY KEY
                                   DEFAULT nextval('brexo_fis.estorno_regra_seq'),
    sequencial_item_grupo_icms     numeric(10) NOT NULL REFERENCES brexo_ven.item_grupo_icms
);
CREATE INDEX estorno_faturamento_efetivo_item_idx
    ON brexo_fis.estorno_faturamento_efetivo (sequencial_item_grupo_icms);

CREATE TABLE brexo_fis.estorno_categoria_escriturada (
    id_estorno_cat_escriturada   numeric(10) PRIMARY KEY
                                 DEFAULT nextval('brexo_fis.estorno_regra_seq'),
    sequencial_categoria_entrada numeric(10) NOT NULL REFERENCES brexo_fis.categoria_entrada
);
CREATE INDEX estorno_categoria_escriturada_cat_idx
    ON brexo_fis.estorno_categoria_escriturada (sequencial_categoria_entrada);

CREATE TABLE brexo_fis.estorno_proprio_material_esc (
    id_estorno_proprio_material_esc numeric(10) PRIMARY KEY
                                    DEFAULT nextval('brexo_fis.estorno_regra_seq'),
    id_estorno_cat_escriturada      numeric(10) NOT NULL
                                    REFERENCES brexo_fis.estorno_categoria_escriturada
                                    ON DELETE CASCADE,
    codigo_material                 numeric(10) NOT NULL REFERENCES brexo_mat.material
);
CREATE INDEX estorno_proprio_material_esc_idx
    ON brexo_fis.estorno_proprio_material_esc (id_estorno_cat_escriturada, codigo_material);

CREATE TABLE brexo_fis.estorno_categoria_devolucao (
    id_estorno_cat_devolucao    numeric(10) PRIMARY KEY
                                DEFAULT nextval('brexo_fis.estorno_regra_seq'),
    sequencial_categoria_pedido numeric(10) NOT NULL REFERENCES brexo_ven.categoria_pedido
);
CREATE INDEX estorno_categoria_devolucao_cat_idx
    ON brexo_fis.estorno_categoria_devolucao (sequencial_categoria_pedido);

CREATE TABLE brexo_fis.estorno_proprio_material_dev (
    id_estorno_proprio_material_dev numeric(10) PRIMARY KEY
                                    DEFAULT nextval('brexo_fis.estorno_regra_seq'),
    id_estorno_cat_devolucao        numeric(10) NOT NULL
                                    REFERENCES brexo_fis.estorno_categoria_devolucao
                                    ON DELETE CASCADE,
    codigo_material                 numeric(10) NOT NULL REFERENCES brexo_mat.material
);
CREATE INDEX estorno_proprio_material_dev_idx
    ON brexo_fis.estorno_proprio_material_dev (id_estorno_cat_devolucao, codigo_material);
